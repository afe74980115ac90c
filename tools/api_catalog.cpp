/*
 * Reads the binding library's API names by index until a null name ends the list, then looks names
 * up in that list and words the refusal of an unknown one.
 */
#include "tools/api_catalog.h"

#include <algorithm>

#include "tools/event_catalog.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace kest::tool {

std::vector<std::string> standInApis() {
  std::vector<std::string> apis;
  for (int32_t index = 0; const char* name = TevraWrapperApiName(index); ++index) apis.emplace_back(name);
  return apis;
}

bool isKnownApi(const std::vector<std::string>& apis, std::string_view name) {
  // A binary search, so `apis` must stay in byte order; nothing here sorts it.
  return std::binary_search(apis.begin(), apis.end(), name);
}

std::string unknownApiMessage(const std::vector<std::string>& apis, std::string_view name) {
  std::string message = "unknown API '" + std::string(name) + "'";
  if (const auto close = closestName(apis, name)) message += " (did you mean '" + *close + "'?)";
  return message + ": the stand-in binding library does not know it";
}

}  // namespace kest::tool

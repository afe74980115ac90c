#include "tools/argument_check.h"

#include <optional>

#include "debug/rtc/event_triggers/trigger_dispatcher.h"

namespace kest::tool {

std::vector<std::string> argumentMistakes(std::string_view event, const Json& /*description*/,
                                          const Json& arguments) {
  // The library's own check, which builds the arguments as the trigger would and invokes nothing.
  const std::optional<std::string> refused =
      tevra::rtc::argumentsRefusal(event, nlohmann::json::parse(arguments.dump()));
  if (!refused) return {};
  return {*refused};
}

}  // namespace kest::tool

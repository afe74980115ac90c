/*
 * Runs native engine operations by name: a call's name picks a handler, its JSON text becomes the
 * handler's arguments, and the answer goes back as JSON. The C functions below wrap this for a
 * binding layer, which creates an engine, makes calls on it and destroys it. The return code tells
 * whether the call could run; what the native method answered travels in the result.
 */
#include "wrapper/api_engine.h"

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "debug/rtc/sdk/irtc_engine.h"
#include "wrapper/api_table.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace tevra_wrapper {
namespace {

constexpr std::string_view kResultOpen = "{\"result\":";
constexpr std::string_view kResultClose = "}";

// The result text with its terminator, or nothing when it would not fit the capacity callers provide.
bool writeResult(char* destination, const nlohmann::json& value) {
  std::string text(kResultOpen);
  text += value.dump();
  text += kResultClose;
  // The capacity has to hold the NUL too: the value 0 gives {"result":0}, 12 characters, so 13
  // bytes are needed.
  if (text.size() + 1 > TEVRA_WRAPPER_RESULT_CAPACITY) return false;
  std::memcpy(destination, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

int32_t ApiEngine::CallApi(ApiCallParams* params) {
  if (engine_ == nullptr || params == nullptr) return kApiNoEngine;
  const ApiHandler handler = findApi(params->name == nullptr ? std::string_view() : params->name);
  if (handler == nullptr) return kApiUnknown;

  const nlohmann::json arguments =
      nlohmann::json::parse(params->data == nullptr ? "" : params->data, nullptr, /*allow_exceptions=*/false);
  // Text that does not parse comes back as a discarded value, which is no object, so null, empty
  // and malformed data all end here. A call without parameters still has to send {}.
  if (!arguments.is_object()) return kApiInvalidArgument;

  ApiCall call{*engine_, players_, arguments};
  const ApiOutcome outcome = handler(call);
  if (outcome.code != kApiOk) return outcome.code;
  if (params->result != nullptr && !writeResult(params->result, outcome.value)) return kApiFailed;
  return kApiOk;
}

}  // namespace tevra_wrapper

extern "C" {

// The pointer must have been an IRtcEngineEx* when it became void*, since the cast back adjusts
// nothing.
IApiEngineBase* CreateKestApiEngine(void* nativeEngine) {
  return new tevra_wrapper::ApiEngine(static_cast<tevra::rtc::IRtcEngineEx*>(nativeEngine));
}

int32_t TevraWrapperCallApi(IApiEngineBase* apiEngine, ApiCallParams* params) {
  return apiEngine == nullptr ? tevra_wrapper::kApiNoEngine : apiEngine->CallApi(params);
}

const char* TevraWrapperApiName(int32_t index) {
  // The table's names are string literals, so each view ends at its terminator.
  static const std::vector<std::string_view> names = tevra_wrapper::apiNames();
  if (index < 0 || static_cast<std::size_t>(index) >= names.size()) return nullptr;
  return names[static_cast<std::size_t>(index)].data();
}

void TevraWrapperDestroyApiEngine(IApiEngineBase* apiEngine) { delete apiEngine; }

}  // extern "C"

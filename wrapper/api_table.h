// The APIs the stand-in knows, by name. Each runs one operation of the native engine or of one of its
// sub-objects and answers a code and, on success, the value that becomes the call's result text.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "wrapper/api_engine.h"

namespace tevra::rtc {
class IRtcEngineEx;
}

namespace tevra_wrapper {

struct ApiCall {
  tevra::rtc::IRtcEngineEx& engine;
  PlayerRegistry& players;
  const nlohmann::json& params;  // always an object
};

struct ApiOutcome {
  int32_t code = kApiOk;
  nlohmann::json value;  // the result, when code is kApiOk
};

using ApiHandler = ApiOutcome (*)(ApiCall& call);

// The handler of API `name`, or null for an unknown name. Finds without allocating.
ApiHandler findApi(std::string_view name);

// Every API name, in byte order.
std::vector<std::string_view> apiNames();

}  // namespace tevra_wrapper

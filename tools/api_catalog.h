// The APIs the stand-in binding library knows, read from its C surface, so that a scenario's call or mock of
// a misspelt API is refused before anything runs, with the closest known name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kest::tool {

// Every API name the stand-in knows, in byte order.
std::vector<std::string> standInApis();

bool isKnownApi(const std::vector<std::string>& apis, std::string_view name);

// "unknown API 'X' (did you mean 'Y'?): the stand-in binding library does not know it".
std::string unknownApiMessage(const std::vector<std::string>& apis, std::string_view name);

}  // namespace kest::tool

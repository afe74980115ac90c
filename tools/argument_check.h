// A scenario trigger's chosen arguments checked before anything runs, by the library's own check: what the
// trigger would refuse, worded as its record words it ("<event>: <path>: expected ..., got ...").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/tool_session.h"

namespace kest::tool {

// The first mistake in `arguments`; none when the library would take them.
std::vector<std::string> argumentMistakes(std::string_view event, const Json& description,
                                          const Json& arguments);

}  // namespace kest::tool

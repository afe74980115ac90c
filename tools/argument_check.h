// A scenario trigger's chosen arguments checked against the event's description (KestDescribeEventJson's)
// before anything runs: every member a parameter or field name, every value of a type its parameter takes,
// every count or length agreeing with its array or buffer. The messages read as the library's own records
// ("<event>: <path>: expected ..., got ..."), and a misspelt name gets the closest one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/tool_session.h"

namespace kest::tool {

// Every mistake in `arguments`, in the order met; none when the library would take them. A type the tool does
// not know is taken as it stands, left to the library to judge.
std::vector<std::string> argumentMistakes(std::string_view event, const Json& description,
                                          const Json& arguments);

}  // namespace kest::tool

// What a scenario hands the library, checked before anything runs by the library's own checks, so that the
// tool refuses exactly what the library would and words it as the library's record does: a trigger's chosen
// arguments, a rule, a journal filter.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tool_session.h"

namespace kest::tool {

// The first mistake in `arguments` ("<event>: <path>: expected ..., got ..."); none when the library would
// take them.
std::vector<std::string> argumentMistakes(std::string_view event, const Json& description,
                                          const Json& arguments);

// Why KestAddRule would refuse `rule` ("rule: unknown event ..."); none when it would add it. Checked on a
// rule table of the tool's own, so the process's rules and their ids are untouched.
std::optional<std::string> ruleRefusal(const std::string& rule);

// Why KestWaitForJournal would refuse the filter `filter` (not an object, a member no entry has); none when
// it would take it.
std::optional<std::string> journalFilterRefusal(const std::string& filter);

}  // namespace kest::tool

// One definition of "a JSON value matches a pattern", shared by everything that selects calls or entries by
// their contents: rules, journal filters, waits.
#pragma once

#include <nlohmann/json.hpp>

namespace kest {

// An object pattern matches an object holding every member it names, each matching (other members are
// ignored); an array pattern matches an array of the same length, element by element; any other pattern
// matches an equal value, numbers by value (1 matches 1.0) and exactly for integers of any signedness.
bool jsonMatches(const nlohmann::json& pattern, const nlohmann::json& value);

}  // namespace kest

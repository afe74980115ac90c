// One definition of "a JSON value matches a pattern", shared by everything that selects calls or entries by
// their contents: rules, journal filters, waits, and the differences a near miss shows.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "debug/json_read.h"

namespace kest {

// An object pattern matches an object holding every member it names, each matching (other members are
// ignored); an array pattern matches an array of the same length, element by element; any other pattern
// matches an equal value, numbers by value (1 matches 1.0) and exactly for integers of any signedness.
bool jsonMatches(const nlohmann::json& pattern, const nlohmann::json& value);
// The same, against the value a tape holds (read, not empty).
bool jsonMatches(const nlohmann::json& pattern, const JsonTape& value);

// Where a value differs from a pattern: the path (member names and array indexes joined by dots, under the
// prefix given), what the pattern expected there and what the value holds; absent where a side has nothing.
struct JsonDifference {
  std::string path;
  std::optional<nlohmann::json> expected;
  std::optional<nlohmann::json> actual;
};

// Appends to `out` each place where `value` (null pointer: absent) does not match `pattern`, as jsonMatches
// decides: empty exactly when it matches. Members of an object the pattern does not name are differences only
// when `exact` (expected absent), which makes two documents compare both ways.
void jsonDifferences(const nlohmann::json& pattern, const nlohmann::json* value, const std::string& path,
                     std::vector<JsonDifference>& out, bool exact = false);

}  // namespace kest

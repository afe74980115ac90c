// Suggestions for misspelt names: the known name a few single-letter edits away.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

// Further than this many single-letter edits, a name is not taken for a misspelling.
inline constexpr std::size_t kMaxSuggestionEdits = 3;

// Case-insensitive edit distance: a wrong letter case counts as no edit.
std::size_t editDistance(std::string_view from, std::string_view to);

// The candidate nearest `name` (the first of equals), if one is within a few edits: at most a third of the
// name's letters, and kMaxSuggestionEdits.
std::optional<std::string> closestName(const std::vector<std::string_view>& candidates, std::string_view name);

// Every event name the library knows, in the order the families are listed.
std::vector<std::string_view> knownEventNames();

// The event nearest `name`, if one is close.
std::optional<std::string> closestEventName(std::string_view name);

}  // namespace kest

/*
 * Finds the known name nearest a misspelt one by computing a case-insensitive edit distance to
 * each candidate and keeping the smallest that stays within a limit tied to the name's length.
 */
#include "debug/closest_name.h"

#include <algorithm>
#include <cctype>
#include <numeric>

#include "debug/rtc/event_triggers/trigger_dispatcher.h"

namespace kest {

// Cell j of row i is the cost of turning the first i letters of `from` into the first j of `to`.
std::size_t editDistance(std::string_view from, std::string_view to) {
  std::vector<std::size_t> previous(to.size() + 1);
  std::iota(previous.begin(), previous.end(), 0);
  std::vector<std::size_t> current(to.size() + 1);
  for (std::size_t i = 1; i <= from.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= to.size(); ++j) {
      const bool same = std::tolower(static_cast<unsigned char>(from[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(to[j - 1]));
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
    }
    // The finished row becomes `previous`, which is also where the answer lies when `from` is
    // empty.
    std::swap(previous, current);
  }
  return previous[to.size()];
}

std::optional<std::string> closestName(const std::vector<std::string_view>& candidates, std::string_view name) {
  // A short name is a misspelling of another only if few of its letters differ.
  const std::size_t edits = std::min(kMaxSuggestionEdits, std::max<std::size_t>(1, name.size() / 3));
  std::optional<std::string> best;
  // One past the limit, so the strict comparison below refuses anything further and keeps the
  // first of equals: 7 letters allow 2 edits, so this is 3.
  std::size_t bestDistance = edits + 1;
  for (std::string_view candidate : candidates) {
    const std::size_t distance = editDistance(name, candidate);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = std::string(candidate);
    }
  }
  return best;
}

std::vector<std::string_view> knownEventNames() {
  std::vector<std::string_view> names;
  for (const tevra::rtc::TriggerFamilyEvents& family : tevra::rtc::listTriggerFamilies()) {
    names.insert(names.end(), family.events.begin(), family.events.end());
  }
  return names;
}

std::optional<std::string> closestEventName(std::string_view name) { return closestName(knownEventNames(), name); }

}  // namespace kest

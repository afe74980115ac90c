// Selects journal entries by a JSON pattern matched against each entry as the journal's text shows it,
// except that the pattern's "data" is matched against the entry's data parsed as JSON; and, for an entry it
// does not select, says where the entry differs and how close it came.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "debug/harness/call_journal.h"
#include "debug/json_match.h"

namespace kest::harness {

class JournalFilter {
 public:
  // The filter `filterJson` describes, or nothing with `refusal` saying why (not JSON, not an object, a
  // member no entry has).
  static std::optional<JournalFilter> parse(const char* filterJson, std::string& refusal);

  bool matches(const JournalEntry& entry) const;

  // Where `entry` differs from the filter (empty exactly when it matches), paths as in the entry's text:
  // "code", "data.channel", "data.users.0.uid".
  std::vector<JsonDifference> differences(const JournalEntry& entry) const;

  // How far an entry with these differences is from the filter, smaller first: another kind than the
  // filter's, then its name (the same, then by edit distance), then how many differences.
  using Distance = std::tuple<bool, std::size_t, std::size_t>;
  Distance distance(const JournalEntry& entry, const std::vector<JsonDifference>& differences) const;

  // {"nearMisses":[{"entry":{...},"differences":[{"path":..,"expected":..,"actual":..},...]},...]}: up to
  // `most` entries of `journal`, closest first (the oldest first among equals).
  std::string nearMissJson(const CallJournal& journal, std::size_t most) const;

 private:
  nlohmann::json pattern_;  // without "data"
  std::optional<nlohmann::json> data_;
  // The pattern's kind and name when they are texts, compared before anything is built.
  std::optional<std::string> kind_;
  std::optional<std::string> name_;
};

}  // namespace kest::harness

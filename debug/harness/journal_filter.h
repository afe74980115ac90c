// Selects journal entries by a JSON pattern matched against each entry as the journal's text shows it,
// except that the pattern's "data" is matched against the entry's data parsed as JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "debug/harness/call_journal.h"

namespace kest::harness {

class JournalFilter {
 public:
  // The filter `filterJson` describes, or nothing with `refusal` saying why (not JSON, not an object, a
  // member no entry has).
  static std::optional<JournalFilter> parse(const char* filterJson, std::string& refusal);

  bool matches(const JournalEntry& entry) const;

 private:
  nlohmann::json pattern_;  // without "data"
  std::optional<nlohmann::json> data_;
};

}  // namespace kest::harness

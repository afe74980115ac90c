/*
 * Turns a JSON pattern into a filter, tests journal entries against it and ranks those that come
 * closest. parse() checks the member names and splits the pattern, because "data" is compared with
 * an entry's parsed data and the rest with the entry's own JSON. matches() gives a plain yes or
 * no, cheapest test first, while differences() makes the same comparison member by member.
 * nearMissJson() runs differences() and distance() over a whole journal and keeps the best few.
 * matches() and differences() must be changed together, or an entry could be refused with no
 * difference to show.
 */
#include "debug/harness/journal_filter.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "debug/closest_name.h"
#include "debug/json_read.h"

namespace kest::harness {
namespace {

// Every member an entry may have.
constexpr std::array<std::string_view, 18> kEntryMembers = {
    "seq",      "kind",    "engine",  "fakeEngine", "name",       "data",      "code",     "arguments", "delivery",
    "delayMs",  "outcome", "causedBy", "rule",      "callbackUs", "inCallback", "realCode", "mock",     "bufferCount"};

std::string entryMembers() {
  std::string list;
  for (std::string_view member : kEntryMembers) list += (list.empty() ? "" : ", ") + std::string(member);
  return list;
}

}  // namespace

std::optional<JournalFilter> JournalFilter::parse(const char* filterJson, std::string& refusal) {
  if (filterJson == nullptr) {
    refusal = "journal filter: null";
    return std::nullopt;
  }
  // With exceptions off, bad JSON comes back as a discarded value. The refusal then quotes the
  // text itself, whereas valid JSON of the wrong kind is named by type: [1] gives "not array".
  nlohmann::json pattern = nlohmann::json::parse(filterJson, nullptr, /*allow_exceptions=*/false);
  if (pattern.is_discarded() || !pattern.is_object()) {
    refusal = std::string("journal filter: must be a JSON object, as {\"kind\":\"call\",\"name\":...}, not ") +
              (pattern.is_discarded() ? "'" + std::string(filterJson) + "'" : pattern.type_name());
    return std::nullopt;
  }
  for (const auto& member : pattern.items()) {
    // An unknown member is refused because no entry could ever match it: a misspelt name would
    // look like a call that never happened.
    bool known = false;
    for (std::string_view name : kEntryMembers) known = known || member.key() == name;
    if (!known) {
      refusal = "journal filter: no entry has a member '" + member.key() + "' (members: " + entryMembers() + ")";
      return std::nullopt;
    }
  }
  JournalFilter filter;
  // Taken out of the pattern because an entry's JSON shows its data as text, which a structured
  // pattern could not match.
  if (const auto data = pattern.find("data"); data != pattern.end()) {
    filter.data_ = *data;
    pattern.erase(data);
  }
  // Gives nothing for a member that is not a string. {"kind":5} is thus no shortcut, but it stays
  // in the pattern and is compared there.
  const auto text = [&](const char* member) -> std::optional<std::string> {
    const auto found = pattern.find(member);
    if (found == pattern.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  // Copied, not removed: differences() reads the kind and name from pattern_. The copies must be
  // taken before the move below empties the pattern.
  filter.kind_ = text("kind");
  filter.name_ = text("name");
  filter.pattern_ = std::move(pattern);
  return filter;
}

bool JournalFilter::matches(const JournalEntry& entry) const {
  // The kind and name are compared first so that a mismatch costs no JSON building; a wait may
  // test many entries.
  if (kind_ && *kind_ != kindName(entry.kind)) return false;
  if (name_ && (!entry.hasName || *name_ != entry.name())) return false;
  if (!pattern_.empty() && !jsonMatches(pattern_, entryJson<nlohmann::json>(entry))) return false;
  if (!data_) return true;
  // An entry without data matches only an explicit "data":null.
  if (!entry.hasData) return data_->is_null();
  const nlohmann::json data = readJsonOrDiscarded(entry.data);
  return !data.is_discarded() && jsonMatches(*data_, data);
}

std::vector<JsonDifference> JournalFilter::differences(const JournalEntry& entry) const {
  std::vector<JsonDifference> found;
  const nlohmann::json shown = entryJson<nlohmann::json>(entry);
  for (const auto& [member, expected] : pattern_.items()) {
    const auto actual = shown.find(member);
    // A null pointer says that the entry lacks the member, which is not the same as having it with
    // the value null.
    jsonDifferences(expected, actual == shown.end() ? nullptr : &*actual, member, found);
  }
  if (data_) {
    // Data that is not JSON matches no pattern, and is shown as the text it is.
    const nlohmann::json data = entry.hasData ? readJsonOrDiscarded(entry.data) : nlohmann::json();
    if (data.is_discarded()) {
      found.push_back({"data", *data_, nlohmann::json(entry.data)});
    } else {
      jsonDifferences(*data_, &data, "data", found);
    }
  }
  return found;
}

JournalFilter::Distance JournalFilter::distance(const JournalEntry& entry,
                                                const std::vector<JsonDifference>& differences) const {
  const bool otherKind = kind_ && *kind_ != kindName(entry.kind);
  std::size_t nameDistance = 0;
  if (name_ && !(entry.hasName && entry.name() == *name_)) {
    // The added 1 keeps a different name from ever scoring 0. An entry without a name counts as if
    // the whole name had to be typed: for "join" that is 1 + 4 = 5.
    nameDistance = 1 + (entry.hasName ? editDistance(entry.name(), *name_) : name_->size());
  }
  // Tuples compare from the left, so (false, 5, 9) is closer than (true, 0, 1): the right kind
  // outweighs the name and the number of differences.
  return {otherKind, nameDistance, differences.size()};
}

std::string JournalFilter::nearMissJson(const CallJournal& journal, std::size_t most) const {
  struct Candidate {
    Distance distance;
    nlohmann::ordered_json entry;
    std::vector<JsonDifference> differences;
  };
  std::vector<Candidate> closest;  // sorted, at most `most`
  journal.forEach([&](const JournalEntry& entry) {
    std::vector<JsonDifference> differences = this->differences(entry);
    const Distance distance = this->distance(entry, differences);
    // Once the list is full, an entry must be strictly closer than the last one kept, so ties go
    // to the older. `most` must be at least 1, as back() needs an element.
    if (closest.size() == most && !(distance < closest.back().distance)) return;
    // upper_bound lands after equal distances, which keeps the older entry first.
    const auto at = std::upper_bound(closest.begin(), closest.end(), distance,
                                     [](const Distance& value, const Candidate& c) { return value < c.distance; });
    closest.insert(at, {distance, entryJson<nlohmann::ordered_json>(entry), std::move(differences)});
    if (closest.size() > most) closest.pop_back();
  });
  nlohmann::ordered_json misses = nlohmann::ordered_json::array();
  for (Candidate& candidate : closest) {
    nlohmann::ordered_json differences = nlohmann::ordered_json::array();
    for (const JsonDifference& difference : candidate.differences) {
      nlohmann::ordered_json shown;
      shown["path"] = difference.path;
      if (difference.expected) shown["expected"] = *difference.expected;
      if (difference.actual) shown["actual"] = *difference.actual;
      differences.push_back(std::move(shown));
    }
    misses.push_back({{"entry", std::move(candidate.entry)}, {"differences", std::move(differences)}});
  }
  nlohmann::ordered_json document;
  document["nearMisses"] = std::move(misses);
  // Bytes that are not UTF-8 are replaced; by default dump() would throw, and KestNearMissJson
  // catches nothing.
  return document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace kest::harness

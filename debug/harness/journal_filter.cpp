#include "debug/harness/journal_filter.h"

#include <array>
#include <string_view>

#include "debug/json_match.h"

namespace kest::harness {
namespace {

// Every member an entry may have.
constexpr std::array<std::string_view, 16> kEntryMembers = {
    "seq",   "kind",    "engine",  "fakeEngine", "name",     "data", "code",     "arguments",
    "delivery", "delayMs", "outcome", "causedBy",   "rule",     "realCode", "mock", "bufferCount"};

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
  nlohmann::json pattern = nlohmann::json::parse(filterJson, nullptr, /*allow_exceptions=*/false);
  if (pattern.is_discarded() || !pattern.is_object()) {
    refusal = std::string("journal filter: must be a JSON object, as {\"kind\":\"call\",\"name\":...}, not ") +
              (pattern.is_discarded() ? "'" + std::string(filterJson) + "'" : pattern.type_name());
    return std::nullopt;
  }
  for (const auto& member : pattern.items()) {
    bool known = false;
    for (std::string_view name : kEntryMembers) known = known || member.key() == name;
    if (!known) {
      refusal = "journal filter: no entry has a member '" + member.key() + "' (members: " + entryMembers() + ")";
      return std::nullopt;
    }
  }
  JournalFilter filter;
  if (const auto data = pattern.find("data"); data != pattern.end()) {
    filter.data_ = *data;
    pattern.erase(data);
  }
  filter.pattern_ = std::move(pattern);
  return filter;
}

bool JournalFilter::matches(const JournalEntry& entry) const {
  if (!pattern_.empty() && !jsonMatches(pattern_, entryJson<nlohmann::json>(entry))) return false;
  if (!data_) return true;
  if (!entry.hasData) return data_->is_null();
  const nlohmann::json data = nlohmann::json::parse(entry.data, nullptr, /*allow_exceptions=*/false);
  return !data.is_discarded() && jsonMatches(*data_, data);
}

}  // namespace kest::harness

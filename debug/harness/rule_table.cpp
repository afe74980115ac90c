/*
 * Keeps the listed rules twice, in the order added for json and remove, and by API for apply, with
 * lock_ guarding both lists, the counters and the tape. Both lists must change together. apply
 * asks the filter before taking the lock; remove leaves an API's name there while other rules are
 * listed, so passing the filter does not prove a rule exists.
 */
#include "debug/harness/rule_table.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "debug/json_match.h"
#include "debug/json_read.h"

namespace kest::harness {

int32_t RuleTable::add(const char* ruleJson) {
  try {
    // Read before the lock is taken and before an id is drawn, so a refused text leaves no gap in
    // the ids.
    auto rule = std::make_shared<Rule>(Rule{readRule(ruleJson)});
    const std::lock_guard<std::mutex> guard(lock_);
    rule->id = rule->answer.id = nextId_++;
    byApi_[rule->api].push_back(rule);
    ordered_.push_back(rule);
    listed_.add(rule->api);
    return rule->id;
  } catch (const std::exception& error) {
    spdlog::default_logger_raw()->log(spdlog::level::err, "exception: {}", error.what());
    return kBadArgument;
  }
}

int32_t RuleTable::remove(int32_t id) {
  const std::lock_guard<std::mutex> guard(lock_);
  const auto listed = std::find_if(ordered_.begin(), ordered_.end(),
                                   [id](const std::shared_ptr<Rule>& rule) { return rule->id == id; });
  if (listed == ordered_.end()) return kBadArgument;
  const std::string& api = (*listed)->api;
  std::vector<std::shared_ptr<Rule>>& rules = *byApi_.find(api);
  rules.erase(std::find(rules.begin(), rules.end(), *listed));
  // `api` refers to the string inside the rule, which ordered_ still owns here; erasing from
  // ordered_ first could leave it dangling.
  if (rules.empty()) byApi_.erase(api);
  ordered_.erase(listed);
  if (ordered_.empty()) listed_.clear();
  return 0;
}

void RuleTable::clear() {
  const std::lock_guard<std::mutex> guard(lock_);
  // nextId_ stays as it is, so ids from before are not given out again.
  byApi_.clear();
  ordered_.clear();
  listed_.clear();
}

std::string RuleTable::json() const {
  nlohmann::ordered_json rules = nlohmann::ordered_json::array();
  {
    const std::lock_guard<std::mutex> guard(lock_);
    for (const std::shared_ptr<Rule>& rule : ordered_) {
      nlohmann::ordered_json listed;
      listed["id"] = rule->id;
      listed["rule"] = rule->given;
      listed["hits"] = rule->hits;
      listed["remaining"] =
          rule->remaining ? nlohmann::ordered_json(*rule->remaining) : nlohmann::ordered_json();
      rules.push_back(std::move(listed));
    }
  }
  nlohmann::ordered_json list;
  list["rules"] = std::move(rules);
  return list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<RuleAnswer> RuleTable::apply(std::string_view api, const char* data) {
  if (!listed_.mayHold(api)) return std::nullopt;
  const std::lock_guard<std::mutex> guard(lock_);
  const std::vector<std::shared_ptr<Rule>>* rules = byApi_.find(api);
  if (rules == nullptr) return std::nullopt;
  // The data is read once for every rule that looks at it: onto the tape, or else by nlohmann.
  bool read = false;
  bool onTape = false;
  std::optional<nlohmann::json> parsed;
  for (auto rule = rules->rbegin(); rule != rules->rend(); ++rule) {
    Rule& candidate = **rule;
    // A spent rule stays listed but lets older ones through: a newer rule with 'times' 1 takes one
    // call, then the older rule applies again.
    if (candidate.remaining && *candidate.remaining == 0) continue;
    if (candidate.when) {
      if (!read) {
        read = true;
        onTape = data != nullptr && tape_.read(data);
        if (data != nullptr && !onTape) {
          nlohmann::json value = readJsonOrDiscarded(data);
          if (!value.is_discarded()) parsed = std::move(value);
        }
      }
      // Null or unreadable data leaves `parsed` empty, so a rule with a 'when' cannot match it.
      const bool matches =
          onTape ? jsonMatches(*candidate.when, tape_) : parsed && jsonMatches(*candidate.when, *parsed);
      if (!matches) continue;
    }
    ++candidate.hits;
    if (candidate.remaining) --*candidate.remaining;
    // The copy shares ownership of the emits, which therefore outlive the rule's removal.
    return candidate.answer;
  }
  return std::nullopt;
}

}  // namespace kest::harness

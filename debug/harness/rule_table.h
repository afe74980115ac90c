// Rules: what the fake engine answers to a call and which callbacks the call causes, chosen by the API's
// name and the call's data. Rules of one API are tried newest first; the first that matches and is not
// spent applies, alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "debug/harness/rule_reader.h"
#include "debug/json_read.h"
#include "debug/name_map.h"

namespace kest::harness {

class RuleTable {
 public:
  static constexpr int32_t kBadArgument = -2;

  // The new rule's id (1, 2, ... never reused), or kBadArgument after one "exception: {}" record saying what
  // is wrong; a refused rule changes nothing.
  int32_t add(const char* ruleJson);
  // 0, or kBadArgument for an id that is not listed.
  int32_t remove(int32_t id);
  void clear();
  // {"rules":[{"id":1,"rule":<as given>,"hits":N,"remaining":M or null}, ...]} in the order added.
  std::string json() const;

  // The rule that applies to a call of `api` with `data` (null, or a text that may not be JSON), counted as
  // hit; nothing when none does. A call of an API without rules takes no lock most of the time, and costs
  // one load when no rule is listed at all.
  std::optional<RuleAnswer> apply(std::string_view api, const char* data);

 private:
  struct Rule : RuleDefinition {
    int32_t id = 0;
    uint64_t hits = 0;
  };

  mutable std::mutex lock_;
  std::vector<std::shared_ptr<Rule>> ordered_;         // every rule, in the order added
  NameMap<std::vector<std::shared_ptr<Rule>>> byApi_;  // each API's rules, oldest first
  NameFilter listed_;  // every API that had rules since none was listed, for calls of the others
  int32_t nextId_ = 1;
  JsonTape tape_;  // the data of the call being matched, under lock_
};

}  // namespace kest::harness

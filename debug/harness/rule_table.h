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

#include "debug/name_map.h"

namespace kest::harness {

// A callback a rule's call causes. `args` may hold templates, strings that are exactly "{{data.PATH}}".
struct RuleEmit {
  std::string event;
  nlohmann::json args;  // an object
  std::string argsText;
  bool templated = false;
  std::optional<int32_t> delayMs;
};

// What the rule that applies to a call does, copied out of the table under its lock.
struct RuleAnswer {
  int32_t id = 0;
  std::optional<int32_t> code;
  std::optional<std::string> result;
  std::shared_ptr<const std::vector<RuleEmit>> emits;  // never null

  bool answers() const { return code.has_value() || result.has_value(); }
};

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
  struct Rule {
    int32_t id = 0;
    nlohmann::ordered_json given;
    std::optional<nlohmann::json> when;
    std::optional<int64_t> remaining;  // none: never spent
    uint64_t hits = 0;
    RuleAnswer answer;
  };

  mutable std::mutex lock_;
  std::vector<std::shared_ptr<Rule>> ordered_;  // every rule, in the order added
  NameMap<std::vector<std::shared_ptr<Rule>>> byApi_;  // each API's rules, oldest first
  NameFilter listed_;  // every API that had rules since none was listed, for calls of the others
  int32_t nextId_ = 1;
};

// The value of a template "{{data.PATH}}" in `data`: the path's names and indexes, or nothing for a string
// that is not a template.
std::optional<std::vector<std::string>> templatePath(std::string_view text);

}  // namespace kest::harness

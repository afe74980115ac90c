// Reading a rule: the JSON a test gives, checked whole (members, types, events, arguments, templates'
// places) before anything is listed.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A rule as given and read, not yet listed (its answer's id is 0).
struct RuleDefinition {
  std::string api;
  nlohmann::ordered_json given;
  std::optional<nlohmann::json> when;
  std::optional<int64_t> remaining;  // none: never spent
  RuleAnswer answer;
};

// The rule `ruleJson` states; throws std::invalid_argument("rule: ...") saying what is wrong.
RuleDefinition readRule(const char* ruleJson);

// The value of a template "{{data.PATH}}" in `data`: the path's names and indexes, or nothing for a string
// that is not a template.
std::optional<std::vector<std::string>> templatePath(std::string_view text);

}  // namespace kest::harness

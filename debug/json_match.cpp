/*
 * Decides whether a JSON value fits a pattern, and lists the places where it does not. The
 * comparison exists in two forms, over an nlohmann value and over a tape's flat tokens, which must
 * keep the same rules; the tape form hands its scalars to the other, so numbers are compared in
 * one place. jsonDifferences descends where both sides have the same shape and leaves other
 * verdicts to jsonMatches.
 */
#include "debug/json_match.h"

#include <cstdint>

namespace kest {
namespace {

// Integers compare exactly whatever their signedness; a floating-point number on either side compares as
// double.
bool numbersEqual(const nlohmann::json& pattern, const nlohmann::json& value) {
  if (pattern.is_number_float() || value.is_number_float()) {
    // Large integers lose precision here: 9007199254740993 equals 9007199254740992.0.
    return pattern.get<double>() == value.get<double>();
  }
  // The signedness test must come before get<int64_t>, which would turn an unsigned
  // 18446744073709551615 into -1 and let it equal a pattern of -1.
  const bool patternNegative = !pattern.is_number_unsigned() && pattern.get<int64_t>() < 0;
  const bool valueNegative = !value.is_number_unsigned() && value.get<int64_t>() < 0;
  if (patternNegative || valueNegative) {
    return patternNegative && valueNegative && pattern.get<int64_t>() == value.get<int64_t>();
  }
  return pattern.get<uint64_t>() == value.get<uint64_t>();
}

}  // namespace

bool jsonMatches(const nlohmann::json& pattern, const nlohmann::json& value) {
  // An empty object pattern matches any object, whereas an empty array pattern matches only an
  // empty array.
  if (pattern.is_object()) {
    if (!value.is_object()) return false;
    for (const auto& [name, member] : pattern.items()) {
      const auto found = value.find(name);
      if (found == value.end() || !jsonMatches(member, *found)) return false;
    }
    return true;
  }
  if (pattern.is_array()) {
    if (!value.is_array() || value.size() != pattern.size()) return false;
    for (std::size_t index = 0; index < pattern.size(); ++index) {
      if (!jsonMatches(pattern[index], value[index])) return false;
    }
    return true;
  }
  if (pattern.is_number() && value.is_number()) return numbersEqual(pattern, value);
  return pattern == value;
}

namespace {

// jsonMatches over the tape's value at `at`, rule for rule.
bool tapeMatches(const nlohmann::json& pattern, const JsonTape& tape, uint32_t at) {
  const std::vector<JsonTape::Token>& tokens = tape.tokens();
  const JsonTape::Token& value = tokens[at];
  if (pattern.is_object()) {
    if (value.kind != JsonTape::Token::kObject) return false;
    for (const auto& [name, member] : pattern.get_ref<const nlohmann::json::object_t&>()) {
      // A name given twice holds its last value, as for nlohmann values.
      uint32_t found = 0;
      // An object's tokens alternate name and value, and `end` is one past a value's last token.
      // In {"a":1,"b":[2]} the names sit at 1 and 3: from 1, tokens[2].end is 3; from 3,
      // tokens[4].end is 6, the object's own end.
      for (uint32_t index = at + 1; index < value.end; index = tokens[index + 1].end) {
        if (tokens[index].length == name.size() && tape.text(tokens[index]) == name) found = index + 1;
      }
      // Zero can mean not found because token 0 is the root, never a member's value.
      if (found == 0 || !tapeMatches(member, tape, found)) return false;
    }
    return true;
  }
  if (pattern.is_array()) {
    if (value.kind != JsonTape::Token::kArray || value.count != pattern.size()) return false;
    uint32_t index = at + 1;
    for (const nlohmann::json& element : pattern) {
      if (!tapeMatches(element, tape, index)) return false;
      index = tokens[index].end;
    }
    return true;
  }
  switch (value.kind) {
    case JsonTape::Token::kString:
      return pattern.is_string() && pattern.get_ref<const std::string&>() == tape.text(value);
    case JsonTape::Token::kScalar:
      return jsonMatches(pattern, value.scalar);
    default:
      return false;  // a scalar pattern never equals an object or array
  }
}

}  // namespace

bool jsonMatches(const nlohmann::json& pattern, const JsonTape& value) {
  return tapeMatches(pattern, value, 0);
}

namespace {

std::string pathTo(const std::string& path, const std::string& part) {
  return path.empty() ? part : path + "." + part;
}

}  // namespace

void jsonDifferences(const nlohmann::json& pattern, const nlohmann::json* value, const std::string& path,
                     std::vector<JsonDifference>& out, bool exact) {
  if (value == nullptr) {
    // A missing object is reported once, whole, not member by member.
    out.push_back({path, pattern, std::nullopt});
    return;
  }
  if (pattern.is_object() && value->is_object()) {
    for (const auto& [name, member] : pattern.items()) {
      const auto found = value->find(name);
      jsonDifferences(member, found == value->end() ? nullptr : &*found, pathTo(path, name), out, exact);
    }
    if (exact) {
      for (const auto& [name, member] : value->items()) {
        if (!pattern.contains(name)) out.push_back({pathTo(path, name), std::nullopt, member});
      }
    }
    return;
  }
  // Arrays of different lengths are not paired up: [1,2] against [1] falls through to the last
  // test and gives one difference holding both arrays whole.
  if (pattern.is_array() && value->is_array() && pattern.size() == value->size()) {
    for (std::size_t index = 0; index < pattern.size(); ++index) {
      jsonDifferences(pattern[index], &(*value)[index], pathTo(path, std::to_string(index)), out, exact);
    }
    return;
  }
  if (!jsonMatches(pattern, *value)) out.push_back({path, pattern, *value});
}

}  // namespace kest

// Whether two JSON values are the same to a binding: equal values of equal types all the way down (nlohmann
// calls an unsigned 1 equal to a signed 1), floating-point numbers bit for bit (-0.0 is not 0.0).
#pragma once

#include <cstring>
#include <nlohmann/json.hpp>

namespace kest::test {

inline bool sameJson(const nlohmann::json& left, const nlohmann::json& right) {
  if (left.type() != right.type()) return false;
  if (left.is_discarded()) return true;  // never equal to anything, itself included
  if (left.is_number_float()) {
    const double a = left.get<double>();
    const double b = right.get<double>();
    return std::memcmp(&a, &b, sizeof a) == 0;
  }
  if (left.is_object()) {
    if (left.size() != right.size()) return false;
    for (auto member = left.begin(), other = right.begin(); member != left.end(); ++member, ++other) {
      if (member.key() != other.key() || !sameJson(*member, *other)) return false;
    }
    return true;
  }
  if (left.is_array()) {
    if (left.size() != right.size()) return false;
    for (std::size_t index = 0; index < left.size(); ++index) {
      if (!sameJson(left[index], right[index])) return false;
    }
    return true;
  }
  return left == right;
}

}  // namespace kest::test

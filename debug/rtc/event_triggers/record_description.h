// A record kind described as JSON from its declaration (record_fields.h):
//     {"record":"RtcStats","fields":[{"name":"sessionSeconds","type":"uint32","value":10},...]}
// Types follow the member's C++ type: int8..int64, uint8..uint64, float, double, bool, text (a const char*
// or a character array), the record's name for a nested record (with its own "fields"), "array" with an
// "element" type for arrays and "buffer" for byte pointers. Values are the ones a filled record holds, so a
// description cannot drift from the filling; fields an owner class fills have no value here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

#include "debug/rtc/event_triggers/fake_arguments.h"

namespace tevra::rtc {
namespace record_description {

template <class T>
std::string integerTypeName() {
  constexpr std::size_t kBitsPerByte = 8;
  return (std::is_signed_v<T> ? "int" : "uint") + std::to_string(sizeof(T) * kBitsPerByte);
}

template <class Record>
nlohmann::json describeFields(const Record& record);

template <class T>
nlohmann::json typeOf() {
  if constexpr (std::is_same_v<T, bool>) {
    return "bool";
  } else if constexpr (std::is_same_v<T, float>) {
    return "float";
  } else if constexpr (std::is_same_v<T, double>) {
    return "double";
  } else if constexpr (std::is_same_v<T, const char*>) {
    return "text";
  } else if constexpr (std::is_integral_v<T>) {
    return integerTypeName<T>();
  } else {
    static_assert(kHasRecordFields<T>, "a record field of a type with no description");
    return RecordFields<T>::kName;
  }
}

// Writes "type" and, where the field has one, "value" (or "fields" for a nested record).
template <class Member>
void describeInto(nlohmann::json& out, const Member& member, bool withValue) {
  if constexpr (kIsOptional<Member>) {
    out["optional"] = true;
    describeInto(out, member.value, withValue && member.hasValue());
    if (withValue && !member.hasValue()) out["value"] = nullptr;
  } else if constexpr (std::is_array_v<Member> && std::is_same_v<std::remove_extent_t<Member>, char>) {
    out["type"] = "text";
    out["capacity"] = std::extent_v<Member>;
    if (withValue) out["value"] = std::string(member, strnlen(member, std::extent_v<Member>));
  } else if constexpr (std::is_array_v<Member>) {
    out["type"] = "array";
    out["element"] = typeOf<std::remove_extent_t<Member>>();
    out["count"] = std::extent_v<Member>;
    if (withValue) {
      nlohmann::json values = nlohmann::json::array();
      for (const auto& element : member) values.push_back(element);
      out["value"] = std::move(values);
    }
  } else if constexpr (std::is_pointer_v<Member> && !std::is_same_v<Member, const char*>) {
    using Element = std::remove_cv_t<std::remove_pointer_t<Member>>;
    if constexpr (std::is_same_v<Element, uint8_t>) {
      out["type"] = "buffer";
    } else {
      out["type"] = "array";
      out["element"] = typeOf<Element>();
      if constexpr (kHasRecordFields<Element>) {
        // The fields of one element as its declaration fills it.
        Element filled{};
        fill(filled);
        out["fields"] = describeFields(filled);
      }
    }
  } else if constexpr (kHasRecordFields<Member>) {
    out["type"] = RecordFields<Member>::kName;
    if (withValue) {
      out["fields"] = describeFields(member);
    } else {
      // Filled by its owner: the kind's own filling shows what the owner starts from.
      Member filled{};
      fill(filled);
      out["fields"] = describeFields(filled);
    }
  } else {
    out["type"] = typeOf<Member>();
    if (withValue) {
      if constexpr (std::is_same_v<Member, const char*>) {
        out["value"] = member == nullptr ? nlohmann::json(nullptr) : nlohmann::json(member);
      } else {
        out["value"] = member;
      }
    }
  }
}

// The declared name of the field `member` of Record.
template <class Record, class Member>
const char* countFieldName(Member Record::*member) {
  const char* name = nullptr;
  forEachField<Record>([&](const auto& field) {
    if constexpr (std::is_same_v<decltype(field.member), Member Record::*>) {
      if (field.member == member) name = field.name;
    }
  });
  return name;
}

template <class Record>
nlohmann::json describeFields(const Record& record) {
  nlohmann::json fields = nlohmann::json::array();
  forEachField<Record>([&](const auto& field) {
    nlohmann::json out{{"name", field.name}};
    using Kind = std::decay_t<decltype(field.kind)>;
    constexpr bool kOwned = std::is_same_v<Kind, field_kind::Owned>;
    describeInto(out, record.*field.member, !kOwned);
    using Member = std::remove_cv_t<std::remove_reference_t<decltype(record.*field.member)>>;
    if constexpr (!kSettable<Kind, Member>) out["settable"] = false;
    if constexpr (field_kind::IsOwnedArray<Kind>::value)
      out["countName"] = countFieldName<Record>(Kind::kCountMember);
    fields.push_back(std::move(out));
  });
  return fields;
}

}  // namespace record_description

// The record kind's description, with the values a record filled from its declaration holds.
template <class Record>
nlohmann::json describeRecord() {
  // On the heap: some records are several kilobytes.
  const auto record = std::make_unique<Record>();
  fill(*record);
  return {{"record", RecordFields<Record>::kName}, {"fields", record_description::describeFields(*record)}};
}

}  // namespace tevra::rtc

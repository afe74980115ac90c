// Reading a test's chosen values out of an arguments object: every value checked against the C++ type it
// lands in, every failure a std::invalid_argument naming the event, the value's path and what was expected.
// Records are overridden field by field from their declarations (record_fields.h), so a record kind's one
// declaration drives its filling, its overriding and its description.
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <forward_list>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "debug/rtc/event_triggers/fake_arguments.h"

namespace tevra::rtc {

// Texts and buffers a test's values bring, kept until the callback has returned.
class ArgumentStore {
 public:
  const char* keepText(std::string_view text);
  ByteBuffer& keepBuffer(ByteBuffer buffer);
  template <class Element>
  void keepArray(std::unique_ptr<Element[]> elements) {
    arrays_.emplace_back(elements.release(), std::default_delete<Element[]>());
  }
  // The buffers, arrays and texts kept so far, handed over to whoever keeps them alive from now on (their
  // memory stays where it is); the store keeps the short texts it holds in itself.
  std::shared_ptr<void> takeHeld();
  // The length of `text` when it is one that takeHeld hands over; nothing for any other text.
  std::optional<std::size_t> heldTextLength(const char* text) const;

 private:
  // Short texts go into the store itself; the lists allocate nothing until something is kept there.
  static constexpr std::size_t kInlineTextBytes = 256;
  std::array<char, kInlineTextBytes> inlineTexts_;  // NOLINT(cppcoreguidelines-pro-type-member-init)
  std::size_t inlineUsed_ = 0;
  std::forward_list<std::string> texts_;
  std::forward_list<ByteBuffer> buffers_;
  std::vector<std::shared_ptr<void>> arrays_;
};

// Where reading is: the event and the path of the value at hand ("stats.sendKbps", "speakers[2].userId").
class ArgumentReader {
 public:
  // A reader that does not `track` its path gives none in its messages: for a reading whose faults are
  // named by another.
  ArgumentReader(std::string_view event, ArgumentStore& store, bool track = true)
      : event_(event), store_(store), track_(track) {}

  ArgumentStore& store() const { return store_; }

  // Throws std::invalid_argument: "<event>: <path>: expected <expected>, got <value>".
  [[noreturn]] void fail(std::string_view expected, const nlohmann::json& got) const;
  // Throws for a member `name` of the object at the current path that names nothing; `known` lists the names
  // that exist.
  [[noreturn]] void failUnknown(std::string_view name, const std::vector<std::string_view>& known) const;
  [[noreturn]] void failWith(std::string_view message) const;

  // Runs `read` with `member` (a name) appended to the path.
  template <class Read>
  void within(std::string_view member, Read&& read) {
    withinPath(
        [member](std::string& path) {
          if (!path.empty()) path += '.';
          path += member;
        },
        std::forward<Read>(read));
  }
  // Runs `read` with "[index]" appended to the path.
  template <class Read>
  void within(std::size_t index, Read&& read) {
    withinPath(
        [index](std::string& path) {
          std::array<char, 24> digits{};  // every 64-bit index
          path += '[';
          path.append(digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), index).ptr);
          path += ']';
        },
        std::forward<Read>(read));
  }

 private:
  // Runs `read` with the path as `extend` extends it (when the path is tracked), then as it was.
  template <class Extend, class Read>
  void withinPath(Extend extend, Read&& read) {
    if (!track_) {
      std::forward<Read>(read)();
      return;
    }
    const std::size_t restore = path_.size();
    extend(path_);
    std::forward<Read>(read)();
    path_.resize(restore);
  }

  std::string_view event_;
  std::string path_;
  ArgumentStore& store_;
  bool track_;
};

// The bytes of a buffer argument: a string's bytes, or an array of byte values 0..255. The buffer holds one
// zero byte more than `length`, so that a reader taking the bytes for a text stops inside it.
struct ChosenBytes {
  ByteBuffer buffer;
  std::size_t length;
};
ChosenBytes bytesFrom(const nlohmann::json& value, const ArgumentReader& reader);

bool integerFits(const nlohmann::json& value, int64_t lowest, uint64_t highest);

// A string value taken for a text, which ends at its first NUL: one with a NUL inside would reach the
// callback cut short, so it is refused.
const std::string& textFrom(const nlohmann::json& value, const ArgumentReader& reader);

// `value` converted to T, which is an integer, floating-point, bool or text type.
template <class T>
constexpr const char* floatingTypeName() {
  return std::is_same_v<T, float> ? "float" : "double";
}

template <class T>
T valueFrom(const nlohmann::json& value, const ArgumentReader& reader) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean()) reader.fail("true or false", value);
    return value.get<bool>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!value.is_number()) reader.fail("a number", value);
    const auto number = value.get<double>();
    // Converting a finite number beyond the type's range is undefined.
    if (std::isfinite(number) && std::fabs(number) > static_cast<double>(std::numeric_limits<T>::max())) {
      reader.fail("a number within the range of " + std::string(floatingTypeName<T>()), value);
    }
    return static_cast<T>(number);
  } else if constexpr (std::is_same_v<T, const char*>) {
    if (value.is_null()) return nullptr;
    if (!value.is_string()) reader.fail("a string or null", value);
    return reader.store().keepText(textFrom(value, reader));
  } else {
    static_assert(std::is_integral_v<T>, "a value of a type no argument takes");
    constexpr auto kLowest = static_cast<int64_t>(std::numeric_limits<T>::lowest());
    constexpr auto kHighest = static_cast<uint64_t>(std::numeric_limits<T>::max());
    if (!integerFits(value, kLowest, kHighest)) {
      reader.fail("an integer in " + std::to_string(kLowest) + ".." + std::to_string(kHighest), value);
    }
    return value.is_number_unsigned() ? static_cast<T>(value.get<uint64_t>())
                                      : static_cast<T>(value.get<int64_t>());
  }
}

template <class Record>
void overrideRecord(Record& record, const nlohmann::json& value, ArgumentReader& reader);

template <class Record>
std::vector<std::string_view> fieldNames() {
  std::vector<std::string_view> names;
  forEachField<Record>([&](const auto& field) { names.emplace_back(field.name); });
  return names;
}

namespace argument_values {

// As many records as `values` holds, each filled from its declaration, then overridden by its value.
template <class Element>
std::unique_ptr<Element[]> recordsFrom(const nlohmann::json& values, ArgumentReader& reader) {
  std::unique_ptr<Element[]> elements(new Element[values.size()]());
  for (std::size_t i = 0; i < values.size(); ++i) {
    fillFields(elements[i]);
    reader.within(i, [&] { overrideRecord(elements[i], values[i], reader); });
  }
  return elements;
}

template <class Record, class Member, class Kind>
void overrideMember(Record& record, Member& member, const Kind&, const nlohmann::json& value,
                    ArgumentReader& reader) {
  if constexpr (kIsOptional<Member>) {
    if (value.is_null()) {
      member = Member{};
    } else {
      auto chosen = member.value;
      overrideMember(record, chosen, field_kind::Keep{}, value, reader);
      member.emplace(chosen);
    }
  } else if constexpr (std::is_same_v<Kind, field_kind::OwnedText>) {
    const char* text = valueFrom<const char*>(value, reader);
    std::unique_ptr<char[]> copy;
    if (text != nullptr) {
      const std::size_t size = std::char_traits<char>::length(text) + 1;
      copy.reset(new char[size]);
      std::char_traits<char>::copy(copy.get(), text, size);
    }
    delete[] std::exchange(member, copy.release());
  } else if constexpr (std::is_array_v<Member> && std::is_same_v<std::remove_extent_t<Member>, char>) {
    if (!value.is_string() || value.get_ref<const std::string&>().size() >= std::extent_v<Member>) {
      reader.fail("a string of at most " + std::to_string(std::extent_v<Member> - 1) + " bytes", value);
    }
    const std::string& text = textFrom(value, reader);
    std::fill(std::begin(member), std::end(member), '\0');
    text.copy(member, text.size());
  } else if constexpr (std::is_array_v<Member>) {
    if (!value.is_array() || value.size() != std::extent_v<Member>) {
      reader.fail("an array of " + std::to_string(std::extent_v<Member>) + " values", value);
    }
    for (std::size_t i = 0; i < std::extent_v<Member>; ++i) {
      reader.within(i, [&] { member[i] = valueFrom<std::remove_extent_t<Member>>(value[i], reader); });
    }
  } else if constexpr (kHasRecordFields<Member>) {
    overrideRecord(member, value, reader);
  } else if constexpr (field_kind::IsOwnedArray<Kind>::value) {
    // An array the record owns, sized by its count field.
    using Element = std::remove_pointer_t<Member>;
    if (!value.is_array()) reader.fail("an array of records", value);
    delete[] std::exchange(member, recordsFrom<Element>(value, reader).release());
    record.*Kind::kCountMember =
        static_cast<std::remove_reference_t<decltype(record.*Kind::kCountMember)>>(value.size());
  } else {
    member = valueFrom<Member>(value, reader);
  }
}

}  // namespace argument_values

namespace argument_values {

// Whether `member` is the count of one of Record's owned arrays.
template <class Record, class Member>
bool countsAnArray(Member Record::*member) {
  bool counts = false;
  forEachField<Record>([&](const auto& field) {
    using Kind = std::decay_t<decltype(field.kind)>;
    if constexpr (field_kind::IsOwnedArray<Kind>::value) {
      if constexpr (std::is_same_v<std::remove_cv_t<decltype(Kind::kCountMember)>, Member Record::*>) {
        counts = counts || Kind::kCountMember == member;
      }
    }
  });
  return counts;
}

}  // namespace argument_values

// Overrides the fields `value` (an object) names; the others keep what they hold. An array's count follows
// the array; naming the count too is allowed when it agrees, which is checked once every array is set.
template <class Record>
void overrideRecord(Record& record, const nlohmann::json& value, ArgumentReader& reader) {
  if (!value.is_object()) reader.fail(std::string("an object (") + RecordFields<Record>::kName + ")", value);
  for (const bool counts : {false, true}) {
    for (const auto& [name, chosen] : value.items()) {
      bool found = false;
      forEachField<Record>([&, &name = name, &chosen = chosen](const auto& field) {
        if (found || name != field.name) return;
        found = true;
        using Kind = std::decay_t<decltype(field.kind)>;
        // Not decayed: an array member is no pointer.
        using Member = std::remove_cv_t<std::remove_reference_t<decltype(record.*field.member)>>;
        if (argument_values::countsAnArray(field.member) != counts) return;
        reader.within(name, [&] {
          if constexpr (!kSettable<Kind, Member>) {
            reader.failWith("is set by the trigger and cannot be chosen");
          } else {
            if constexpr (std::is_integral_v<Member>) {
              if (counts) {
                if (valueFrom<Member>(chosen, reader) != record.*field.member) {
                  reader.fail("the length of its array, " + std::to_string(record.*field.member), chosen);
                }
                return;
              }
            }
            argument_values::overrideMember(record, record.*field.member, field.kind, chosen, reader);
          }
        });
      });
      if (!found) reader.failUnknown(name, fieldNames<Record>());
    }
  }
}

}  // namespace tevra::rtc

// Record kinds declared as data: each kind lists its fields once, in the order they are filled, and the
// walkers below fill a record or visit its fields from that one list. A declaration is a constexpr list of
// field descriptors, so filling unrolls at compile time into the same stores as hand-written assignments.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "debug/rtc/fake_values.h"
#include "debug/rtc/sdk/media_player_records.h"

namespace tevra::rtc {

namespace value_list {

template <std::size_t kIndex, class T>
struct Element {
  T value;
};
template <class Indices, class... T>
struct ListOf;
template <std::size_t... kIndex, class... T>
struct ListOf<std::index_sequence<kIndex...>, T...> : Element<kIndex, T>... {
  static constexpr std::size_t kSize = sizeof...(T);
};

// Calls `visit(value)` for every value of `list`, in order.
template <std::size_t... kIndex, class... T, class Visit>
constexpr void forEach(const ListOf<std::index_sequence<kIndex...>, T...>& list,
                       [[maybe_unused]] Visit&& visit) {
  (visit(static_cast<const Element<kIndex, T>&>(list).value), ...);
}

}  // namespace value_list

// Values of different types in a fixed order, as record kinds' fields and events' declarations are kept: an
// aggregate with one base per value, far cheaper to compile than a std::tuple of as many.
template <class... T>
using ValueList = value_list::ListOf<std::index_sequence_for<T...>, T...>;

template <class... T>
constexpr ValueList<T...> valueList(T... values) {
  return {{values}...};
}

// Specialised once per record kind (see fake_arguments.h): `kName` and `kFields`, a ValueList of RecordField.
template <class Record>
struct RecordFields;

template <class T, class = void>
inline constexpr bool kHasRecordFields = false;
template <class T>
inline constexpr bool kHasRecordFields<T, std::void_t<decltype(RecordFields<T>::kFields)>> = true;

template <class Record>
void fillFields(Record& record);

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<Optional<T>> = true;

namespace field_kind {

// A value every field (or every element of an array field) is set to; the value is converted to the
// member's type as an assignment would.
template <class Value>
struct Fixed {
  Value value;

  template <class Record, class Member>
  void fill(Record&, Member& member) const {
    static_assert(std::is_same_v<Member, bool> == std::is_same_v<Value, bool>);
    static_assert(std::is_floating_point_v<Member> == std::is_floating_point_v<Value>);
    member = static_cast<Member>(value);
  }
  template <class Record, class Element, std::size_t kCount>
  void fill(Record& record, Element (&member)[kCount]) const {
    for (Element& element : member) fill(record, element);
  }
};

// kFakeText: the shared literal for pointers, a copy for in-record character arrays.
struct Text {
  template <class Record>
  void fill(Record&, const char*& member) const {
    member = kFakeText;
  }
  template <class Record, std::size_t kCapacity>
  void fill(Record&, char (&member)[kCapacity]) const {
    static_assert(kCapacity >= sizeof(kFakeText));
    std::fill(std::begin(member), std::end(member), '\0');
    std::memcpy(member, kFakeText, sizeof(kFakeText));
  }
  template <class Record>
  void fill(Record&, Optional<const char*>& member) const {
    member.emplace(kFakeText);
  }
};

// A copy of kFakeText that the record owns and releases with delete[]; whatever it held before is released.
struct OwnedText {
  template <class Record>
  void fill(Record&, const char*& member) const {
    std::unique_ptr<char[]> copy(new char[sizeof(kFakeText)]);
    std::memcpy(copy.get(), kFakeText, sizeof(kFakeText));
    delete[] std::exchange(member, copy.release());
  }
};

// A record filled from its own declaration.
struct Nested {
  template <class Record, class Member>
  void fill(Record&, Member& member) const {
    fillFields(member);
  }
  template <class Record, class Member>
  void fill(Record&, Optional<Member>& member) const {
    Member value{};
    fillFields(value);
    member.emplace(value);
  }
};

// A new[]'d array that the record owns, as many elements as the record's count field (declared, and so
// filled, before it), each filled from its own declaration.
template <auto kCount>
struct OwnedArray {
  static constexpr auto kCountMember = kCount;

  template <class Record, class Element>
  void fill(Record& record, Element*& member) const {
    const auto count = static_cast<std::size_t>(record.*kCount);
    // Stored before the elements are filled, so the record releases them if a later allocation fails.
    delete[] std::exchange(member, new Element[count]);
    std::for_each(member, member + count, [](Element& element) { fillFields(element); });
  }
};

// The field keeps its initialisation.
struct Keep {
  template <class Record, class Member>
  void fill(Record&, Member&) const {}
};

// Filled by the owner class that holds what the field points at.
struct Owned {
  template <class Record, class Member>
  void fill(Record&, Member&) const {}
};

// A field the test may not choose: it is, or sizes, memory the trigger provides, so a chosen value could
// make a reader run past that memory.
template <class Kind>
struct Locked {
  Kind kind;

  template <class Record, class Member>
  void fill(Record& record, Member& member) const {
    kind.fill(record, member);
  }
};

template <class Kind>
struct IsOwnedArray : std::false_type {};
template <auto kCount>
struct IsOwnedArray<field_kind::OwnedArray<kCount>> : std::true_type {};

}  // namespace field_kind

// Whether a test may choose a field of kind Kind and type Member: not what an owner fills or a locked field
// holds, and no pointer but a record array the record owns (texts aside).
template <class Kind, class Member>
inline constexpr bool kSettable = !std::is_same_v<Kind, field_kind::Owned> &&
                                  (!std::is_pointer_v<Member> || std::is_same_v<Member, const char*> ||
                                   field_kind::IsOwnedArray<Kind>::value);
template <class Kind, class Member>
inline constexpr bool kSettable<field_kind::Locked<Kind>, Member> = false;

template <class Record, class Member, class Kind>
struct RecordField {
  const char* name;  // the member's name in the SDK declaration
  Member Record::*member;
  Kind kind;
};

template <class Record, class Member, class Kind>
constexpr RecordField<Record, Member, Kind> recordField(const char* name, Member Record::*member, Kind kind) {
  return {name, member, kind};
}

// Calls `visit(field)` for every declared field of Record, in declaration order.
template <class Record, class Visit>
void forEachField(Visit&& visit) {
  value_list::forEach(RecordFields<Record>::kFields, std::forward<Visit>(visit));
}

template <class Record>
void fillFields(Record& record) {
  forEachField<Record>([&record](const auto& field) { field.kind.fill(record, record.*field.member); });
}

}  // namespace tevra::rtc

// Events declared as data. A family lists each of its events once, as the callback it invokes, its slot and
// its parameters in order:
//     KEST_EVENT(onJoinChannelSuccess, 2)(arg("channel", kText), arg("uid", kTen), arg("elapsed", kOne))
// and that one declaration drives the fixed-value trigger, the trigger with a test's arguments and the
// event's description. A parameter covers one argument of the callback (a value, a text, a record), or two
// (an array and its count, a buffer and its length); the C++ type of each argument comes from the callback's
// own signature, so a declaration names values and never restates types.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "debug/rtc/event_triggers/argument_values.h"
#include "debug/rtc/event_triggers/fake_arguments.h"
#include "debug/rtc/event_triggers/log_site.h"
#include "debug/rtc/event_triggers/member_reader.h"
#include "debug/rtc/event_triggers/poison.h"
#include "debug/rtc/event_triggers/record_description.h"
#include "debug/rtc/event_triggers/trigger_framework.h"

namespace tevra::rtc {

// ---- Parameter kinds ------------------------------------------------------------------------------------
// Each kind has kArity (the callback arguments it covers), `name` (and for two arguments `countName`, the
// second's), and a Slot template over those argument types that
//   - holds the fixed values once constructed from the parameter,
//   - takes a test's value for its name (`choose`) and checks one for its second name (`agree`),
//   - hands the callback its arguments (`args`, a tuple) and describes itself (`describe`),
//   - readies what it hands out for poisoning (`poison`, poison.h).

namespace parameter_kind {

// Record kinds' field fillers work on a member of a record; a lone argument has none.
struct NoRecord {};

nlohmann::json describeValue(const char* name, nlohmann::json type, nlohmann::json value);

template <class T>
nlohmann::json valueJson(const T& value) {
  if constexpr (std::is_same_v<T, const char*>) {
    return value == nullptr ? nlohmann::json(nullptr) : nlohmann::json(value);
  } else {
    return value;
  }
}

// One value: an integer, a floating-point number, a bool or a text, filled by a field kind (kTen, kText...).
template <class Kind>
struct Value {
  static constexpr std::size_t kArity = 1;
  const char* name;
  Kind kind;

  template <class Arg>
  class Slot {
   public:
    explicit Slot(const Value& parameter) {
      NoRecord none;
      parameter.kind.fill(none, value_);
    }
    void choose(const Value&, const nlohmann::json& chosen, ArgumentReader& reader) {
      value_ = valueFrom<Arg>(chosen, reader);
    }
    std::tuple<Arg> args() const { return {value_}; }
    void poison(Poisoner& poisoner) {
      if constexpr (std::is_same_v<Arg, const char*>) value_ = poisoner.copyOf(value_);
    }
    nlohmann::json describe(const Value& parameter) const {
      return describeValue(parameter.name, record_description::typeOf<Arg>(), valueJson(value_));
    }

   private:
    Arg value_{};
  };
};

// A record handed over by reference or pointer, filled from its declaration by its owner class (Fake), which
// is built with `kOwnerArgs` (the media player's video frame form, for one).
template <auto... kOwnerArgs>
struct Record {
  static constexpr std::size_t kArity = 1;
  const char* name;

  template <class Arg>
  class Slot {
    using Type = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<Arg>>>;

   public:
    explicit Slot(const Record&) {}
    void choose(const Record&, const nlohmann::json& chosen, ArgumentReader& reader) {
      overrideRecord(*owner_, chosen, reader);
    }
    std::tuple<Arg> args() {
      if constexpr (std::is_pointer_v<Arg>) {
        return {owner_.get()};
      } else {
        return {*owner_};
      }
    }
    void poison(Poisoner& poisoner) { poisonOwner(owner_, poisoner); }
    nlohmann::json describe(const Record& parameter) const {
      nlohmann::json out{{"name", parameter.name}};
      record_description::describeInto(out, *const_cast<Fake<Type>&>(owner_), true);
      return out;
    }

   private:
    Fake<Type> owner_{kOwnerArgs...};
  };
};

// Elements a test chose for an array argument, each filled from its declaration first.
template <class Element>
Element* chosenElements(const nlohmann::json& chosen, ArgumentReader& reader) {
  if (!chosen.is_array()) reader.fail(std::string("an array of ") + RecordFields<Element>::kName, chosen);
  std::unique_ptr<Element[]> elements = argument_values::recordsFrom<Element>(chosen, reader);
  Element* kept = elements.get();
  reader.store().keepArray(std::move(elements));
  return kept;
}
// A user's spectrum points at values its owner holds: chosen entries get fixed spectra of their own.
template <>
UserSpectrum* chosenElements<UserSpectrum>(const nlohmann::json& chosen, ArgumentReader& reader);

// A new[]'d array of records and its count.
struct Array {
  static constexpr std::size_t kArity = 2;
  const char* name;
  const char* countName;

  template <class Pointer, class Count>
  class Slot {
    using Element = std::remove_cv_t<std::remove_pointer_t<Pointer>>;

   public:
    explicit Slot(const Array&) {}
    void choose(const Array&, const nlohmann::json& chosen, ArgumentReader& reader) {
      elements_ = chosenElements<Element>(chosen, reader);
      count_ = chosen.size();
    }
    void agree(const Array& parameter, const nlohmann::json& chosen, ArgumentReader& reader) const {
      if (valueFrom<Count>(chosen, reader) != static_cast<Count>(count_)) {
        reader.fail(std::string("the length of ") + parameter.name + ", " + std::to_string(count_), chosen);
      }
    }
    std::tuple<Pointer, Count> args() const { return {elements_, static_cast<Count>(count_)}; }
    void poison(Poisoner& poisoner) {
      for (std::size_t i = 0; i < count_; ++i) poisonFields(elements_[i], poisoner);
    }
    nlohmann::json describe(const Array& parameter) const {
      nlohmann::json elements = nlohmann::json::array();
      for (std::size_t i = 0; i < count_; ++i) {
        elements.push_back(record_description::describeFields(elements_[i]));
      }
      nlohmann::json array = describeValue(parameter.name, "array", std::move(elements));
      array["element"] = RecordFields<Element>::kName;
      array["countName"] = parameter.countName;
      return {std::move(array), describeValue(parameter.countName, record_description::typeOf<Count>(),
                                              static_cast<Count>(count_))};
    }

   private:
    FakeArray<Element> fixed_;
    Element* elements_ = fixed_.get();
    std::size_t count_ = fixed_.size();
  };
};

// A byte buffer and its length. The fixed buffer holds `size` bytes of `value`, or kFakeText and zeros;
// the callback is told `length` bytes.
struct Buffer {
  static constexpr std::size_t kArity = 2;
  const char* name;
  const char* countName;
  std::size_t size;
  uint8_t value;
  bool fakeText;
  std::size_t length;

  template <class Pointer, class Length>
  class Slot {
   public:
    explicit Slot(const Buffer& parameter)
        : fixed_(parameter.fakeText ? ByteBuffer::withFakeText(parameter.size)
                                    : ByteBuffer(parameter.size, parameter.value)),
          bytes_(fixed_.get()),
          length_(parameter.length) {}
    void choose(const Buffer&, const nlohmann::json& chosen, ArgumentReader& reader) {
      ChosenBytes bytes = bytesFrom(chosen, reader);
      bytes_ = reader.store().keepBuffer(std::move(bytes.buffer)).get();
      length_ = bytes.length;
    }
    void agree(const Buffer& parameter, const nlohmann::json& chosen, ArgumentReader& reader) const {
      if (valueFrom<Length>(chosen, reader) != static_cast<Length>(length_)) {
        reader.fail(std::string("the length of ") + parameter.name + ", " + std::to_string(length_), chosen);
      }
    }
    std::tuple<Pointer, Length> args() const {
      return {reinterpret_cast<Pointer>(bytes_), static_cast<Length>(length_)};
    }
    void poison(Poisoner& poisoner) { poisoner.bytes(bytes_, length_); }
    nlohmann::json describe(const Buffer& parameter) const {
      nlohmann::json bytes = nlohmann::json::array();
      for (std::size_t i = 0; i < length_; ++i) bytes.push_back(bytes_[i]);
      nlohmann::json buffer = describeValue(parameter.name, "buffer", std::move(bytes));
      buffer["lengthName"] = parameter.countName;
      return {std::move(buffer), describeValue(parameter.countName, record_description::typeOf<Length>(),
                                               static_cast<Length>(length_))};
    }

   private:
    ByteBuffer fixed_;
    uint8_t* bytes_;
    std::size_t length_;
  };
};

// Something the trigger makes that a test cannot choose: `Make::make()` builds it, `Make::kType` names it.
template <class Make>
struct Made {
  static constexpr std::size_t kArity = 1;
  const char* name;

  template <class Arg>
  class Slot {
   public:
    explicit Slot(const Made&) {}
    void choose(const Made&, const nlohmann::json&, ArgumentReader& reader) {
      reader.failWith("is made by the trigger and cannot be chosen");
    }
    // Made here, when the callback is about to get it, so that describing the event makes nothing.
    std::tuple<Arg> args() { return {made_.emplace(Make::make())}; }
    void poison(Poisoner&) {}
    nlohmann::json describe(const Made& parameter) const {
      return {{"name", parameter.name}, {"type", Make::kType}, {"settable", false}};
    }

   private:
    std::optional<decltype(Make::make())> made_;
  };
};

}  // namespace parameter_kind

template <class Kind>
constexpr parameter_kind::Value<Kind> arg(const char* name, Kind kind) {
  return {name, kind};
}
template <auto... kOwnerArgs>
constexpr parameter_kind::Record<kOwnerArgs...> record(const char* name) {
  return {name};
}
constexpr parameter_kind::Array array(const char* name, const char* countName) { return {name, countName}; }
// `size` bytes of `value`, all of them told.
constexpr parameter_kind::Buffer bytes(const char* name, const char* lengthName, std::size_t size,
                                       uint8_t value = kFakeByte) {
  return {name, lengthName, size, value, false, size};
}
// kFakeText, its terminator and zeros up to `size` bytes (at least the text's), `length` of them told.
constexpr parameter_kind::Buffer fakeTextBytes(const char* name, const char* lengthName, std::size_t size,
                                               std::size_t length) {
  return {name, lengthName, size, 0, true, length};
}
template <class Make>
constexpr parameter_kind::Made<Make> made(const char* name) {
  return {name};
}

// ---- Events ---------------------------------------------------------------------------------------------

// A family's declarations, each once, in order.
template <class... Events>
constexpr ValueList<Events...> declarationList(Events... events) {
  return valueList(events...);
}

template <auto kCallback, class... Parameters>
struct EventDeclaration {
  const char* event;     // the event's name after its family's prefix
  const char* callback;  // the callback's name; null when the interface has none
  int slot;              // of the callback; -1 when the interface has none
  const char* file;
  int line;
  ValueList<Parameters...> parameters;
};

template <auto kCallback>
struct EventHead {
  const char* event;
  const char* callback;
  int slot;
  const char* file;
  int line;

  template <class... Parameters>
  constexpr EventDeclaration<kCallback, Parameters...> operator()(Parameters... parameters) const {
    return {event, callback, slot, file, line, {{parameters}...}};
  }
};

namespace event_declaration {

// A slot's operations with its type erased: building, choosing, reading, parsing and describing are written
// once, outside the templates, so that an event instantiates nothing but the call of its callback.
struct SlotOperations {
  std::size_t size;
  std::size_t alignment;
  void (*construct)(void* storage, const void* parameter);
  void (*destroy)(void* slot) noexcept;
  void (*choose)(void* slot, const void* parameter, const nlohmann::json& chosen, ArgumentReader& reader);
  // Checks a value for the second name; null for kinds that cover one argument.
  void (*agree)(const void* slot, const void* parameter, const nlohmann::json& chosen,
                ArgumentReader& reader);
  nlohmann::json (*describe)(const void* slot, const void* parameter);
  // Makes ready what the callback is handed for overwriting once it returns.
  void (*poison)(void* slot, Poisoner& poisoner);
};

template <class Parameter, class Slot>
struct SlotOperationsOf {
  static void construct(void* storage, const void* parameter) {
    ::new (storage) Slot(*static_cast<const Parameter*>(parameter));
  }
  static void destroy(void* slot) noexcept { static_cast<Slot*>(slot)->~Slot(); }
  static void choose(void* slot, const void* parameter, const nlohmann::json& chosen,
                     ArgumentReader& reader) {
    static_cast<Slot*>(slot)->choose(*static_cast<const Parameter*>(parameter), chosen, reader);
  }
  static void agree(const void* slot, const void* parameter, const nlohmann::json& chosen,
                    ArgumentReader& reader) {
    static_cast<const Slot*>(slot)->agree(*static_cast<const Parameter*>(parameter), chosen, reader);
  }
  static nlohmann::json describe(const void* slot, const void* parameter) {
    return static_cast<const Slot*>(slot)->describe(*static_cast<const Parameter*>(parameter));
  }
  static void poison(void* slot, Poisoner& poisoner) { static_cast<Slot*>(slot)->poison(poisoner); }
  static constexpr auto agreeing() {
    using Agree = decltype(SlotOperations::agree);
    if constexpr (Parameter::kArity == 2) {
      return static_cast<Agree>(&agree);
    } else {
      return Agree{nullptr};
    }
  }
  static constexpr SlotOperations kOperations{
      sizeof(Slot), alignof(Slot), &construct, &destroy, &choose, agreeing(), &describe, &poison};
};

// One declared parameter: its names, its declaration, its slot's operations and its place among the slots.
struct ParameterEntry {
  const char* name;
  const char* countName;  // the second argument's name; null for kinds that cover one argument
  const void* declared;
  const SlotOperations* operations;
  std::size_t offset = 0;
};

// What an event's slots may take, checked when it is declared: they are built on the stack.
inline constexpr std::size_t kMaxParameters = 16;
inline constexpr std::size_t kMaxSlotBytes = 2048;

template <class Callback>
struct CallbackArguments;
template <class Result, class Observer, class... Args>
struct CallbackArguments<Result (Observer::*)(Args...)> {
  using Types = std::tuple<Args...>;
};
template <>
struct CallbackArguments<std::nullptr_t> {
  using Types = std::tuple<>;
};

// The Slot of the parameter at `index` over the callback's arguments starting at `first`.
template <class Parameter, class ArgTypes, std::size_t kFirst, std::size_t... kOffsets>
auto slotType(std::index_sequence<kOffsets...>) ->
    typename Parameter::template Slot<std::tuple_element_t<kFirst + kOffsets, ArgTypes>...>;

template <class... Parameters>
constexpr std::array<std::size_t, sizeof...(Parameters) + 1> firstArguments() {
  std::array<std::size_t, sizeof...(Parameters) + 1> first{};
  std::size_t index = 0;
  std::size_t next = 0;
  ((first[index++] = next, next += Parameters::kArity), ...);
  first[index] = next;
  return first;
}

// The slot types of a declaration (a std::tuple used as a list of types only) and how the callback's
// arguments come from them.
template <class Declaration>
struct Slots;
template <auto kCallbackValue, class... Parameters>
struct Slots<EventDeclaration<kCallbackValue, Parameters...>> {
  static constexpr auto kCallback = kCallbackValue;
  using ArgTypes = typename CallbackArguments<decltype(kCallbackValue)>::Types;
  static constexpr auto kFirst = firstArguments<Parameters...>();
  static_assert(kFirst.back() == std::tuple_size_v<ArgTypes>,
                "the parameters must cover the callback's arguments exactly");

  template <std::size_t... kIndex>
  static auto types(std::index_sequence<kIndex...>)
      -> std::tuple<decltype(slotType<Parameters, ArgTypes, kFirst[kIndex]>(
          std::make_index_sequence<Parameters::kArity>()))...>;
  using Type = decltype(types(std::index_sequence_for<Parameters...>()));

  // The parameter whose slot holds argument `argument`.
  static constexpr std::size_t slotOf(std::size_t argument) {
    std::size_t slot = 0;
    while (kFirst[slot + 1] <= argument) ++slot;
    return slot;
  }
};

template <class Parameter, class Slot>
constexpr ParameterEntry parameterEntry(const Parameter& parameter) {
  if constexpr (Parameter::kArity == 2) {
    return {parameter.name, parameter.countName, &parameter, &SlotOperationsOf<Parameter, Slot>::kOperations,
            0};
  } else {
    return {parameter.name, nullptr, &parameter, &SlotOperationsOf<Parameter, Slot>::kOperations, 0};
  }
}

template <class SlotTypes, std::size_t... kIndex, class... Parameters>
std::array<ParameterEntry, sizeof...(Parameters)> parameterEntries(
    const value_list::ListOf<std::index_sequence<kIndex...>, Parameters...>& parameters) {
  static_assert(sizeof...(kIndex) <= kMaxParameters, "more parameters than an event's slots take");
  static_assert((std::size_t{0} + ... +
                 (sizeof(std::tuple_element_t<kIndex, SlotTypes>) +
                  alignof(std::tuple_element_t<kIndex, SlotTypes>))) <= kMaxSlotBytes,
                "larger slots than an event's slots take");
  return {parameterEntry<Parameters, std::tuple_element_t<kIndex, SlotTypes>>(
      static_cast<const value_list::Element<kIndex, Parameters>&>(parameters).value)...};
}

// Invokes the declared callback on `observer` with the arguments the slots hold.
template <class Observer, class Declaration>
struct Invocation {
  using Shape = Slots<Declaration>;
  using ArgTypes = typename Shape::ArgTypes;

  template <std::size_t kArgument>
  static std::tuple_element_t<kArgument, ArgTypes> argument(void* const* slots) {
    constexpr std::size_t kSlot = Shape::slotOf(kArgument);
    using Slot = std::tuple_element_t<kSlot, typename Shape::Type>;
    return std::get<kArgument - Shape::kFirst[kSlot]>(static_cast<Slot*>(slots[kSlot])->args());
  }

  template <std::size_t... kArgument>
  static void call(Observer* observer, [[maybe_unused]] void* const* slots,
                   std::index_sequence<kArgument...>) {
    (observer->*Shape::kCallback)(argument<kArgument>(slots)...);
  }

  static void invoke(void* observer, void* const* slots) {
    if constexpr (Shape::kCallback != nullptr) {
      call(static_cast<Observer*>(observer), slots, std::make_index_sequence<std::tuple_size_v<ArgTypes>>());
    } else {
      static_cast<void>(observer);
      static_cast<void>(slots);
    }
  }
};

}  // namespace event_declaration

// A declared event as the table holds it: its names, its parameters with their slots' operations, and the
// one function made for the event itself, which invokes its callback with what the slots hold. The rest
// (building the slots, reading a test's arguments, checking, describing) runs in one place for every event.
// Made when the family's table is built and never destroyed, as the table.
struct EventDetails {
  // Sees the slots, in parameter order, before the callback is invoked; may throw.
  using ChooseSlots = void (*)(void* context, void* const* slots);

  const char* family;    // the family's prefix
  const char* name;      // the event's name after it
  const char* callback;  // null when the interface has none
  int slot;              // of the callback; -1 when the interface has none
  const LogSite* site;
  void* (*observerOf)(void* trigger);  // the trigger object's observer
  void (*invoke)(void* observer, void* const* slots);
  std::vector<event_declaration::ParameterEntry> parameters;

  // The event with its fixed values on a trigger object of its family, after `data` is proved well-formed.
  int32_t fixed(void* trigger, const char* data, uint64_t length) const;
  // The event fired with a test's arguments (`data`, a JSON object) on a trigger object of its family.
  int32_t withArguments(void* trigger, const char* event, const char* data, uint64_t length) const;
  // What firing the event with `data` (its arguments when `withArguments`) would answer before invoking:
  // kTriggerDelivered, or kTriggerFailed with the record the trigger writes. Invokes nothing.
  int32_t check(const char* event, const char* data, uint64_t length, bool withArguments) const;
  // Throws what firing the event with `arguments` would refuse, naming it as the trigger's record would;
  // builds and releases the arguments, invokes nothing and writes no record.
  void checkArguments(const char* event, const nlohmann::json& arguments) const;
  nlohmann::json describe() const;

 private:
  // Builds the arguments, runs `choose` on them, invokes the callback on `observer` and releases the
  // arguments. A null `observer` only builds and chooses: what a queued trigger checks before it answers.
  // `store` holds what a test's arguments chose (null for the fixed values).
  void deliver(void* observer, ChooseSlots choose, void* context, ArgumentStore* store = nullptr) const;
  // deliver() while poisoning is on: the arguments are poisoned once the callback returns and kept so for a
  // while (poison.h), `store`'s buffers and arrays with them.
  void deliverPoisoned(void* observer, ChooseSlots choose, void* context, ArgumentStore* store) const;
  // The event with the arguments `data` chooses, on `observer` (null: chosen and released, not invoked).
  int32_t deliverChosen(void* observer, const char* event, const char* data, uint64_t length) const;
};

// "tevra::rtc::<family class>::trigger<Callback>", the function a declared event's records name.
std::string triggerMethodName(std::string_view familyClass, std::string_view callback);

// Throws unless the `length` bytes at `data` are one well-formed JSON value; returns it.
nlohmann::json parseArguments(const char* data, uint64_t length);

template <class Trigger>
void* observerOf(void* trigger) {
  return static_cast<Trigger*>(trigger)->observer;
}

// What a declaration tells of its event, beside what its family's trigger class does.
struct DeclaredEventInfo {
  const char* family;       // Trigger::kPrefix
  const char* familyClass;  // Trigger::kClassName
  const char* event;
  const char* callback;
  int slot;
  const char* file;
  int line;
  void* (*observerOf)(void* trigger);
  void (*invoke)(void* observer, void* const* slots);
  const event_declaration::ParameterEntry* parameters;
  std::size_t parameterCount;
};

// Makes the event's details, lays its slots out and adds it to `table` under the family's prefix followed by
// the event's name.
void addDeclaredEvent(TriggerTable& table, const DeclaredEventInfo& event);

// Adds `event`, one of the declarations of the family whose trigger class is Trigger.
template <class Trigger, class Declaration>
void addDeclaredEvent(TriggerTable& table, const Declaration& event) {
  using Observer = std::remove_pointer_t<decltype(Trigger::observer)>;
  const auto parameters =
      event_declaration::parameterEntries<typename event_declaration::Slots<Declaration>::Type>(
          event.parameters);
  addDeclaredEvent(
      table, {Trigger::kPrefix, Trigger::kClassName, event.event, event.callback, event.slot, event.file,
              event.line, &observerOf<Trigger>, &event_declaration::Invocation<Observer, Declaration>::invoke,
              parameters.data(), parameters.size()});
}

// Adds every event of kEvents, in order.
template <class Trigger, const auto& kEvents>
void addDeclaredEvents(TriggerTable& table) {
  value_list::forEach(kEvents, [&table](const auto& event) { addDeclaredEvent<Trigger>(table, event); });
}

template <const auto& kEvents>
inline constexpr std::size_t kDeclaredEventCount = std::decay_t<decltype(kEvents)>::kSize;

}  // namespace tevra::rtc

// The head of a declaration: the callback `CALLBACK` of the family's `Observer` at slot `SLOT`; the
// parameters follow in parentheses.
#define KEST_EVENT(CALLBACK, SLOT) \
  ::tevra::rtc::EventHead<&Observer::CALLBACK> { #CALLBACK, #CALLBACK, SLOT, __FILE__, __LINE__ }
// For a callback that is one of several of its name: event EVENT invokes callback CALLBACK, the member
// `POINTER` points at (an expression that picks the overload).
#define KEST_EVENT_NAMED(EVENT, CALLBACK, POINTER, SLOT) \
  ::tevra::rtc::EventHead<POINTER> { #EVENT, #CALLBACK, SLOT, __FILE__, __LINE__ }
// For an event whose observer has no callback: the trigger checks its text and delivers nothing.
#define KEST_EVENT_WITHOUT_CALLBACK(EVENT) \
  ::tevra::rtc::EventHead<nullptr> { #EVENT, nullptr, -1, __FILE__, __LINE__ }

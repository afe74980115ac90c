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
#include "debug/rtc/event_triggers/record_description.h"
#include "debug/rtc/event_triggers/trigger_framework.h"

namespace tevra::rtc {

// ---- Parameter kinds ------------------------------------------------------------------------------------
// Each kind has kArity (the callback arguments it covers), `name` (and for two arguments `countName`, the
// second's), and a Slot template over those argument types that
//   - holds the fixed values once constructed from the parameter,
//   - takes a test's value for its name (`choose`) and checks one for its second name (`agree`),
//   - hands the callback its arguments (`args`, a tuple) and describes itself (`describe`).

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

template <auto kCallback, class... Parameters>
struct EventDeclaration {
  const char* event;     // the event's name after its family's prefix
  const char* callback;  // the callback's name; null when the interface has none
  int slot;              // of the callback; -1 when the interface has none
  const char* file;
  int line;
  std::tuple<Parameters...> parameters;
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
    return {event, callback, slot, file, line, {parameters...}};
  }
};

namespace event_declaration {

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

template <class Declaration>
struct Slots;
template <auto kCallback, class... Parameters>
struct Slots<EventDeclaration<kCallback, Parameters...>> {
  using ArgTypes = typename CallbackArguments<decltype(kCallback)>::Types;
  static constexpr auto kFirst = firstArguments<Parameters...>();
  static_assert(kFirst.back() == std::tuple_size_v<ArgTypes>,
                "the parameters must cover the callback's arguments exactly");

  template <std::size_t... kIndex>
  static auto types(std::index_sequence<kIndex...>)
      -> std::tuple<decltype(slotType<Parameters, ArgTypes, kFirst[kIndex]>(
          std::make_index_sequence<Parameters::kArity>()))...>;
  using Type = decltype(types(std::index_sequence_for<Parameters...>()));
};

template <class Declaration>
using SlotsOf = typename Slots<Declaration>::Type;

template <class Declaration, std::size_t... kIndex>
SlotsOf<Declaration> makeSlots(const Declaration& event, std::index_sequence<kIndex...>) {
  return SlotsOf<Declaration>(std::get<kIndex>(event.parameters)...);
}

template <auto kCallback, class Observer, class ArgsTuple>
void invoke(Observer* observer, ArgsTuple&& args) {
  if constexpr (kCallback != nullptr) {
    std::apply(
        [observer](auto&&... values) { (observer->*kCallback)(std::forward<decltype(values)>(values)...); },
        std::forward<ArgsTuple>(args));
  }
}

// Builds the arguments, lets `choose` override them, invokes the callback and releases the arguments. A null
// `observer` only builds and chooses: what a queued trigger checks before it answers.
template <auto kCallback, class... Parameters, class Observer, class Choose>
void deliver(const EventDeclaration<kCallback, Parameters...>& event, Observer* observer, Choose&& choose) {
  auto slots = makeSlots(event, std::index_sequence_for<Parameters...>());
  std::forward<Choose>(choose)(slots);
  if (observer == nullptr) return;
  std::apply([observer](auto&... slot) { invoke<kCallback>(observer, std::tuple_cat(slot.args()...)); },
             slots);
}

// The parameter names a test may use, in order: each parameter's name, then its second name if it has one.
template <class... Parameters>
std::vector<std::string_view> parameterNames(const std::tuple<Parameters...>& parameters) {
  std::vector<std::string_view> names;
  std::apply(
      [&names](const auto&... parameter) {
        [[maybe_unused]] const auto add = [&names](const auto& one) {
          names.emplace_back(one.name);
          if constexpr (std::decay_t<decltype(one)>::kArity == 2) names.emplace_back(one.countName);
        };
        (add(parameter), ...);
      },
      parameters);
  return names;
}

// Calls `visit(parameter, slot)` for every parameter of an event with its slot, in order.
template <class... Parameters, class SlotTuple, class Visit, std::size_t... kIndex>
void forEachParameter(const std::tuple<Parameters...>& parameters, SlotTuple& slots,
                      [[maybe_unused]] Visit&& visit, std::index_sequence<kIndex...>) {
  (visit(std::get<kIndex>(parameters), std::get<kIndex>(slots)), ...);
}
template <class... Parameters, class SlotTuple, class Visit>
void forEachParameter(const std::tuple<Parameters...>& parameters, SlotTuple& slots, Visit&& visit) {
  forEachParameter(parameters, slots, std::forward<Visit>(visit), std::index_sequence_for<Parameters...>());
}

enum class Member { kUnknown, kParameter, kSecondName };

// Whether `name` is the declared name `declared`, read no further than its terminator.
inline bool isNamed(std::string_view name, const char* declared) {
  for (const char c : name) {
    if (*declared == '\0' || *declared != c) return false;
    ++declared;
  }
  return *declared == '\0';
}

// Member `name` of a test's arguments: a parameter's own name chooses its value (unless `secondNames`), the
// second name of an array or buffer (its count or length) must agree with it (only when `secondNames`).
template <class... Parameters, class SlotTuple>
Member applyMember(const std::tuple<Parameters...>& parameters, SlotTuple& slots, std::string_view name,
                   const nlohmann::json& chosen, bool secondNames, ArgumentReader& reader) {
  Member member = Member::kUnknown;
  forEachParameter(parameters, slots, [&](const auto& parameter, auto& slot) {
    if (member != Member::kUnknown) return;
    if (isNamed(name, parameter.name)) {
      member = Member::kParameter;
      if (!secondNames) reader.within(name, [&] { slot.choose(parameter, chosen, reader); });
    } else if constexpr (std::decay_t<decltype(parameter)>::kArity == 2) {
      if (isNamed(name, parameter.countName)) {
        member = Member::kSecondName;
        if (secondNames) reader.within(name, [&] { slot.agree(parameter, chosen, reader); });
      }
    }
  });
  return member;
}

// Applies a test's arguments object to the slots: first every parameter's own name, then the second names
// (counts, lengths), which must agree with what the first made.
template <class... Parameters, class SlotTuple>
void chooseArguments(const std::tuple<Parameters...>& parameters, SlotTuple& slots,
                     const nlohmann::json& arguments, ArgumentReader& reader) {
  if (!arguments.is_object()) reader.fail("an object of the event's parameters", arguments);
  for (const bool secondNames : {false, true}) {
    for (const auto& [name, chosen] : arguments.items()) {
      if (applyMember(parameters, slots, name, chosen, secondNames, reader) == Member::kUnknown) {
        reader.failUnknown(name, parameterNames(parameters));
      }
    }
  }
}

// The fast way to the same choice as chooseArguments, member by member from the text itself. Throws
// MemberReader::Refused, having invoked nothing, for whatever chooseArguments would refuse (and, rarely, for
// a text it would take, such as a member named twice whose first value is refused), so that the caller
// runs chooseArguments on fresh slots, which names the fault.
template <class... Parameters, class SlotTuple>
void chooseFromText(const std::tuple<Parameters...>& parameters, SlotTuple& slots, const char* data,
                    uint64_t length, ArgumentReader& reader) {
  struct Context {
    const std::tuple<Parameters...>& parameters;
    SlotTuple& slots;
    ArgumentReader& reader;
    std::vector<std::pair<std::string, nlohmann::json>> secondNames;  // checked once every member is in
  } context{parameters, slots, reader, {}};
  const MemberReader::Take take = [](void* opaque, std::string_view name, const nlohmann::json& chosen) {
    Context& c = *static_cast<Context*>(opaque);
    switch (applyMember(c.parameters, c.slots, name, chosen, false, c.reader)) {
      case Member::kUnknown:
        throw MemberReader::Refused{};
      case Member::kSecondName:
        c.secondNames.emplace_back(std::string(name), chosen);
        break;
      case Member::kParameter:
        break;
    }
  };
  try {
    MemberReader::read(data, length, take, &context);
    for (const auto& [name, chosen] : context.secondNames)
      applyMember(parameters, slots, name, chosen, true, reader);
  } catch (const std::exception&) {
    throw MemberReader::Refused{};
  }
}

}  // namespace event_declaration

// What a table holds for a declared event beside its fixed-value entry.
struct EventDetails {
  // The event fired with a test's arguments (`data`, a JSON object) on a trigger object of its family.
  int32_t (*withArguments)(void* trigger, const char* event, const char* data, uint64_t length);
  // What firing the event with `data` (its arguments when `withArguments`) would answer before invoking:
  // kTriggerDelivered, or kTriggerFailed with the record the trigger writes. Invokes nothing.
  int32_t (*check)(const char* event, const char* data, uint64_t length, bool withArguments);
  nlohmann::json (*describe)();
};

// "tevra::rtc::<family class>::trigger<Callback>", the function a declared event's records name.
std::string triggerMethodName(std::string_view familyClass, std::string_view callback);

// Throws unless the `length` bytes at `data` are one well-formed JSON value; returns it.
nlohmann::json parseArguments(const char* data, uint64_t length);

// Event `kIndex` of the family whose trigger class is Trigger and whose declarations are kEvents.
template <class Trigger, const auto& kEvents, std::size_t kIndex>
struct DeclaredEvent {
  static constexpr const auto& kEvent = std::get<kIndex>(kEvents);

  // Never destroyed, as the tables are.
  static const spdlog::source_loc& site() {
    static const LogSite& site =
        *new LogSite(kEvent.file, kEvent.line, triggerMethodName(Trigger::kClassName, kEvent.event));
    return site.location();
  }

  static int32_t fixed(void* trigger, const char* data, uint64_t length, std::string&) {
    return runTrigger(site(), data, length, [trigger] {
      event_declaration::deliver(kEvent, static_cast<Trigger*>(trigger)->observer, [](auto&) {});
    });
  }

  static int32_t withArguments(void* trigger, const char* event, const char* data, uint64_t length) {
    return deliverChosen(static_cast<Trigger*>(trigger)->observer, event, data, length);
  }

  static int32_t check(const char* event, const char* data, uint64_t length, bool withArguments) {
    using Observer = std::remove_pointer_t<decltype(Trigger::observer)>;
    if (withArguments) return deliverChosen(static_cast<Observer*>(nullptr), event, data, length);
    return runTrigger(site(), data, length, [] {});
  }

  // The event with the arguments `data` chooses, on `observer` (null: chosen and released, not invoked).
  template <class Observer>
  static int32_t deliverChosen(Observer* observer, const char* event, const char* data, uint64_t length) {
    return guardTrigger(site(), [&] {
      {
        ArgumentStore store;
        ArgumentReader reader(event, store, /*track=*/false);
        try {
          event_declaration::deliver(kEvent, observer, [&](auto& slots) {
            event_declaration::chooseFromText(kEvent.parameters, slots, data, length, reader);
          });
          return;
        } catch (const MemberReader::Refused&) {
          // Read again below, the thorough way, which names what is wrong.
        }
      }
      const nlohmann::json arguments = parseArguments(data, length);
      ArgumentStore store;
      ArgumentReader reader(event, store);
      event_declaration::deliver(kEvent, observer, [&](auto& slots) {
        event_declaration::chooseArguments(kEvent.parameters, slots, arguments, reader);
      });
    });
  }

  static nlohmann::json describe() {
    const auto slots = event_declaration::makeSlots(kEvent, std::make_index_sequence<kParameterCount>());
    nlohmann::json parameters = nlohmann::json::array();
    std::apply(
        [&](const auto&... parameter) {
          std::apply(
              [&](const auto&... slot) {
                [[maybe_unused]] const auto add = [&parameters](nlohmann::json described) {
                  if (described.is_array()) {
                    for (auto& one : described) parameters.push_back(std::move(one));
                  } else {
                    parameters.push_back(std::move(described));
                  }
                };
                (add(slot.describe(parameter)), ...);
              },
              slots);
        },
        kEvent.parameters);
    return {
        {"event", std::string(Trigger::kPrefix) + kEvent.event},
        {"family", Trigger::kPrefix},
        {"callback", kEvent.callback == nullptr ? nlohmann::json(nullptr) : nlohmann::json(kEvent.callback)},
        {"slot", kEvent.slot < 0 ? nlohmann::json(nullptr) : nlohmann::json(kEvent.slot)},
        {"parameters", std::move(parameters)}};
  }

  static constexpr std::size_t kParameterCount = std::tuple_size_v<decltype(kEvent.parameters)>;
  static constexpr EventDetails kDetails{&withArguments, &check, &describe};
};

template <class Trigger, const auto& kEvents, std::size_t... kIndex>
void addDeclaredEvents(TriggerTable& table, std::index_sequence<kIndex...>) {
  (table.add(std::string(Trigger::kPrefix) + std::get<kIndex>(kEvents).event,
             &DeclaredEvent<Trigger, kEvents, kIndex>::fixed,
             &DeclaredEvent<Trigger, kEvents, kIndex>::kDetails),
   ...);
}

// Adds every event of kEvents, in order, under the family's prefix followed by the event's name.
template <class Trigger, const auto& kEvents>
void addDeclaredEvents(TriggerTable& table) {
  addDeclaredEvents<Trigger, kEvents>(
      table, std::make_index_sequence<std::tuple_size_v<std::decay_t<decltype(kEvents)>>>());
}

template <const auto& kEvents>
inline constexpr std::size_t kDeclaredEventCount = std::tuple_size_v<std::decay_t<decltype(kEvents)>>;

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

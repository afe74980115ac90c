// Arbitrary event names and JSON texts through both trigger exports, on engines where every family has
// its observer. Input: the event name up to the first newline, then the JSON text (NUL bytes included:
// the library sees the text up to the first one, as a C caller's would be).
//
// Both engines hold every observer, so each code is predictable from the name alone, up to the JSON text
// being well-formed: an unknown prefix -10086, a known prefix with an unknown event -1, a known event 0 or
// -2. Both exports must agree, and a delivered event must reach the registered forwarder.
//
// An input that starts with kArgumentsMode drives the trigger with arguments instead: the rest picks an
// event and builds an arguments object against its description, member by member, each a value the
// parameter takes or, now and then, one it cannot (a wrong type, an integer out of range, an unknown member,
// a field the trigger sets, a count that disagrees). The code must be 0 exactly when nothing was wrong, a
// delivered event must reach the forwarder and a refused one must not; the sanitizers check the release.
// Half of these inputs turn poisoning on (the forwarder reads every value inside the callback, so it sees
// the same values either way).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include <limits>
#include <set>

#include "debug/json_read.h"
#include "debug/kest_debugger.h"
#include "debug/rtc/event_triggers/poison.h"
#include "debug/rtc/event_triggers/trigger_dispatcher.h"
#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/fakes/fake_irtc_engine.h"
#include "fuzz/fuzz_check.h"
#include "tests/same_json.h"
#include "tests/stress/every_observer.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace {

using tevra::rtc::kTriggerDelivered;
using tevra::rtc::kTriggerFailed;
using tevra::rtc::kTriggerNotHandled;
using tevra::rtc::kTriggerUnknownEvent;

constexpr char kNameEnd = '\n';
constexpr uint8_t kArgumentsMode = 0x01;
constexpr int kMaxElements = 3;
constexpr std::size_t kMaxText = 24;
constexpr int kOneIn = 16;  // how rarely a value or member the event cannot take goes in

struct Engines {
  IApiEngineBase* debug = nullptr;     // over the process-wide fake engine
  void* fake = nullptr;                // a separate fake engine
  IApiEngineBase* overFake = nullptr;  // registered the fake engine's observers; holds its media player
  std::unordered_set<std::string_view> events;
  std::vector<std::string_view> prefixes;
  std::vector<std::string_view> eventList;
  std::vector<nlohmann::json> descriptions;  // of eventList's events, in its order
};

std::atomic<long> gForwarded{0};

void countEvent(void*, const char*, const char*) { gForwarded.fetch_add(1, std::memory_order_relaxed); }

const Engines& engines() {
  static const Engines built = [] {
    Engines made;
    made.debug = CreateDebugApiEngine();
    made.fake = CreateFakeRtcEngine();
    made.overFake = CreateKestApiEngine(made.fake);
    kest::fuzz::check(kest::test::registerEveryObserver(*made.debug).empty(), "register on debug engine", 0);
    kest::fuzz::check(kest::test::registerEveryObserver(*made.overFake).empty(), "register on fake engine",
                      0);
    for (const auto& family : tevra::rtc::listTriggerFamilies()) {
      made.prefixes.push_back(family.prefix);
      made.events.insert(family.events.begin(), family.events.end());
      for (std::string_view event : family.events) {
        made.eventList.push_back(event);
        made.descriptions.push_back(*tevra::rtc::describeTriggerEvent(event));
      }
    }
    return made;
  }();
  return built;
}

int32_t expectedCode(const Engines& known, std::string_view name, const std::string& data) {
  bool prefixed = false;
  for (std::string_view prefix : known.prefixes)
    prefixed = prefixed || name.substr(0, prefix.size()) == prefix;
  if (!prefixed) return kTriggerUnknownEvent;
  if (known.events.count(name) == 0) return kTriggerNotHandled;
  return nlohmann::json::accept(data) ? kTriggerDelivered : kTriggerFailed;
}

// Builds arguments against a description; `wrong` turns true once a value the event cannot take went in.
class ArgumentBuilder {
 public:
  explicit ArgumentBuilder(FuzzedDataProvider& input) : input_(input) {}

  bool wrong = false;

  // Members for some of the described parameters or fields; counts and lengths are named only now and then,
  // mostly agreeing with their array or buffer.
  nlohmann::json object(const nlohmann::json& described) {
    std::set<std::string> counts;
    for (const nlohmann::json& entry : described) {
      for (const char* key : {"countName", "lengthName"}) {
        if (entry.contains(key)) counts.insert(entry.at(key).get<std::string>());
      }
    }
    nlohmann::json chosen = nlohmann::json::object();
    for (const nlohmann::json& entry : described) {
      const std::string name = entry.at("name").get<std::string>();
      if (counts.count(name) != 0 || !input_.ConsumeBool()) continue;
      chosen[name] = value(entry);
    }
    for (const nlohmann::json& entry : described) {
      const char* key = entry.contains("countName") ? "countName" : entry.contains("lengthName") ? "lengthName" : nullptr;
      if (key == nullptr || !input_.ConsumeBool()) continue;
      const std::string count = entry.at(key).get<std::string>();
      const std::size_t length = lengthOf(entry, chosen, fixedValueOf(described, count));
      const std::size_t named = input_.ConsumeBool() ? length : input_.ConsumeIntegral<uint8_t>();
      wrong = wrong || named != length;
      chosen[count] = named;
    }
    if (input_.ConsumeIntegralInRange(0, kOneIn - 1) == 0) {
      chosen["noSuchMember" + std::to_string(input_.ConsumeIntegral<uint8_t>())] = 1;
      wrong = true;
    }
    return chosen;
  }

 private:
  static std::size_t fixedValueOf(const nlohmann::json& described, const std::string& name) {
    for (const nlohmann::json& entry : described) {
      if (entry.at("name") == name) return entry.at("value").get<std::size_t>();
    }
    kest::fuzz::fail("a count that is described nowhere", 0);
  }

  // The length the library gives an array or buffer: the chosen value's, else its fixed one.
  static std::size_t lengthOf(const nlohmann::json& entry, const nlohmann::json& chosen, std::size_t fixed) {
    const std::string name = entry.at("name").get<std::string>();
    if (!chosen.contains(name)) return fixed;
    const nlohmann::json& value = chosen.at(name);
    return value.is_string() ? value.get_ref<const std::string&>().size() : value.size();
  }

  nlohmann::json value(const nlohmann::json& described) {
    if (!described.value("settable", true)) {
      wrong = true;
      return 1;
    }
    if (input_.ConsumeIntegralInRange(0, kOneIn - 1) == 0) {
      wrong = true;
      return wrongValue(described);
    }
    const std::string type = described.at("type").get<std::string>();
    if (type == "text" && described.contains("capacity")) {
      nlohmann::json chosen = textValue();
      wrong = wrong || chosen.get_ref<const std::string&>().size() >= described.at("capacity").get<std::size_t>();
      return chosen;
    }
    if (described.value("optional", false) && input_.ConsumeBool()) return nullptr;
    if (type == "array" && described.contains("count")) {
      nlohmann::json values = nlohmann::json::array();
      for (std::size_t i = 0; i < described.at("count").get<std::size_t>(); ++i) {
        values.push_back(scalar(described.at("element").get<std::string>()));
      }
      return values;
    }
    if (type == "array") {
      const nlohmann::json& fields =
          described.contains("fields") ? described.at("fields") : described.at("value").at(0);
      nlohmann::json elements = nlohmann::json::array();
      for (int i = input_.ConsumeIntegralInRange(0, kMaxElements); i > 0; --i) {
        elements.push_back(object(fields));
      }
      return elements;
    }
    if (type == "buffer") {
      if (input_.ConsumeBool()) return text();
      nlohmann::json bytes = nlohmann::json::array();
      for (int i = input_.ConsumeIntegralInRange(0, kMaxElements); i > 0; --i) {
        bytes.push_back(input_.ConsumeIntegral<uint8_t>());
      }
      return bytes;
    }
    if (described.contains("fields")) return object(described.at("fields"));
    return scalar(type);
  }

  nlohmann::json scalar(const std::string& type) {
    if (type == "bool") return input_.ConsumeBool();
    if (type == "float") return input_.ConsumeFloatingPointInRange<float>(-1e6F, 1e6F);
    if (type == "double") return input_.ConsumeFloatingPoint<double>();
    if (type == "text") return input_.ConsumeBool() ? nlohmann::json(nullptr) : textValue();
    if (type == "int8") return input_.ConsumeIntegral<int8_t>();
    if (type == "uint8") return input_.ConsumeIntegral<uint8_t>();
    if (type == "int16") return input_.ConsumeIntegral<int16_t>();
    if (type == "uint16") return input_.ConsumeIntegral<uint16_t>();
    if (type == "int32") return input_.ConsumeIntegral<int32_t>();
    if (type == "uint32") return input_.ConsumeIntegral<uint32_t>();
    if (type == "int64") return input_.ConsumeIntegral<int64_t>();
    if (type == "uint64") return input_.ConsumeIntegral<uint64_t>();
    kest::fuzz::fail("a described type with no value", 0);
  }

  // A text argument or field: one holding NUL would be cut short at the callback, so the trigger refuses it
  // (a buffer takes NUL bytes).
  nlohmann::json textValue() {
    nlohmann::json chosen = text();
    if (chosen.get_ref<const std::string&>().find('\0') != std::string::npos) wrong = true;
    return chosen;
  }

  nlohmann::json text() {
    // Valid UTF-8 only: the library takes the bytes as they are; JSON text must be UTF-8.
    std::string text = input_.ConsumeRandomLengthString(kMaxText);
    for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) & 0x7F);
    return text;
  }

  // Something `described` never takes.
  nlohmann::json wrongValue(const nlohmann::json& described) {
    const std::string type = described.at("type").get<std::string>();
    if (type.rfind("int", 0) == 0 || type.rfind("uint", 0) == 0) {
      // Past the type's range (64-bit types: a fraction, which no integer takes).
      if (type == "int64" || type == "uint64") return 0.5;
      return input_.ConsumeBool() ? nlohmann::json(std::numeric_limits<int64_t>::min())
                                  : nlohmann::json(std::numeric_limits<uint64_t>::max());
    }
    if (type == "text" || type == "buffer") return true;
    return nlohmann::json::object({{"wrong", true}}).dump();  // a string where none is taken
  }

  FuzzedDataProvider& input_;
};

void fuzzArguments(const Engines& known, const uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider input(bytes, size);
  const std::size_t index = input.ConsumeIntegralInRange<std::size_t>(0, known.eventList.size() - 1);
  const nlohmann::json& description = known.descriptions[index];
  // Half the inputs poison what the trigger built once the callback returned: the walk over it and the
  // copies it hands out go through every shape of argument the builder makes.
  tevra::rtc::Poisoner::setOn(input.ConsumeBool());
  ArgumentBuilder builder(input);
  const nlohmann::json arguments = builder.object(description.at("parameters"));
  const std::string text = arguments.dump();
  const std::string event(known.eventList[index]);
  ApiCallParams params{};
  params.name = event.c_str();
  params.data = text.c_str();

  const long before = gForwarded.load();
  const int32_t code =
      tevra::rtc::dispatchTriggerWithArguments(static_cast<tevra::rtc::FakeIRtcEngine*>(known.fake), &params);
  const long after = gForwarded.load();
  kest::fuzz::check(code == (builder.wrong ? kTriggerFailed : kTriggerDelivered), "code with arguments", code);
  const bool forwards = !description.at("callback").is_null();
  kest::fuzz::check((after > before) == (forwards && !builder.wrong), "forwarded with arguments", after - before);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kest::fuzz::silenceLogging();
  TevraWrapperSetEventSink(&countEvent, nullptr);
  engines();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > 0 && bytes[0] == kArgumentsMode) {
    fuzzArguments(engines(), bytes + 1, size - 1);
    return 0;
  }
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  const std::size_t end = input.find(kNameEnd);
  const std::string name = input.substr(0, end);
  const std::string data = end == std::string::npos ? std::string() : input.substr(end + 1);

  ApiCallParams params{};
  params.name = name.c_str();
  params.data = data.c_str();
  // What the library can see of each text: up to its first NUL.
  const std::string_view seenName(params.name);
  const std::string seenData(params.data);

  // What the library reads alone, nlohmann reads to the same value.
  nlohmann::json direct;
  if (kest::readJsonDirectly(seenData, direct)) {
    kest::fuzz::check(kest::test::sameJson(direct, nlohmann::json::parse(seenData, nullptr, false)),
                      "the library's JSON reader disagrees with nlohmann's", 0);
  }

  const Engines& known = engines();
  const int32_t expected = expectedCode(known, seenName, seenData);
  const long forwardedBefore = gForwarded.load();
  const int32_t throughDebug = TriggerEventWithFakeApiEngine(known.debug, &params);
  const long forwardedBetween = gForwarded.load();
  const int32_t throughFake = TriggerEventWithFakeRtcEngine(known.fake, &params);
  const long forwardedAfter = gForwarded.load();

  kest::fuzz::check(throughDebug == expected, "code through the debug engine", throughDebug);
  kest::fuzz::check(throughFake == expected, "code through the fake engine", throughFake);
  if (expected == kTriggerDelivered) {
    kest::fuzz::check(forwardedBetween > forwardedBefore, "delivered event reached no observer", 0);
    kest::fuzz::check(forwardedAfter > forwardedBetween, "delivered event reached no observer", 1);
  }
  return 0;
}

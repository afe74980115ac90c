// Arbitrary event names and JSON texts through both trigger exports, on engines where every family has
// its observer. Input: the event name up to the first newline, then the JSON text (NUL bytes included:
// the library sees the text up to the first one, as a C caller's would be).
//
// Both engines hold every observer, so each code is predictable from the name alone, up to the JSON text
// being well-formed: an unknown prefix -10086, a known prefix with an unknown event -1, a known event 0 or
// -2. Both exports must agree, and a delivered event must reach the registered forwarder.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "debug/kest_debugger.h"
#include "debug/rtc/event_triggers/trigger_dispatcher.h"
#include "debug/rtc/event_triggers/trigger_framework.h"
#include "fuzz/fuzz_check.h"
#include "tests/stress/every_observer.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace {

using tevra::rtc::kTriggerDelivered;
using tevra::rtc::kTriggerFailed;
using tevra::rtc::kTriggerNotHandled;
using tevra::rtc::kTriggerUnknownEvent;

constexpr char kNameEnd = '\n';

struct Engines {
  IApiEngineBase* debug = nullptr;     // over the process-wide fake engine
  void* fake = nullptr;                // a separate fake engine
  IApiEngineBase* overFake = nullptr;  // registered the fake engine's observers; holds its media player
  std::unordered_set<std::string_view> events;
  std::vector<std::string_view> prefixes;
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kest::fuzz::silenceLogging();
  TevraWrapperSetEventSink(&countEvent, nullptr);
  engines();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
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

// A trigger with three arguments the test chose, next to the same event with its fixed values, both through
// the harness library's exports on one fake engine (the journal off, so that only the triggers are measured);
// and events of the random sequence, drawn and fired.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "debug/kest_harness.h"
#include "debug/rtc/sdk/irtc_engine.h"
#include "debug/rtc/sdk/irtc_engine_event_handler.h"

namespace {

namespace rtc = tevra::rtc;

constexpr char kEvent[] = "RtcEngineEventHandler_onJoinChannelSuccess";
constexpr char kFixed[] = "{}";
constexpr char kThreeArguments[] = R"({"channel":"lobby","uid":42,"elapsed":7})";
constexpr int32_t kDelivered = 0;
constexpr char kHandlerPrefix[] = "RtcEngineEventHandler_";
constexpr std::size_t kDrawnCapacity = 1 << 20;  // above the longest event drawn

// The SDK's empty default bodies: only the library's work is measured.
rtc::IRtcEngineEventHandlerEx gHandler;

void* engineWithHandler() {
  static void* const engine = [] {
    void* created = CreateFakeRtcEngine();
    static_cast<rtc::IRtcEngineEx*>(created)->setEventHandler(&gHandler);
    return created;
  }();
  return engine;
}

template <int32_t (*kTrigger)(void*, const ApiCallParams*)>
void Trigger(benchmark::State& state, const char* data) {
  KestJournalSetLimit(0);
  void* engine = engineWithHandler();
  ApiCallParams params{};
  params.name = kEvent;
  params.data = data;
  for (auto _ : state) {
    if (kTrigger(engine, &params) != kDelivered) state.SkipWithError("not delivered");
  }
}

void FixedValues(benchmark::State& state) { Trigger<&TriggerEventWithFakeRtcEngine>(state, kFixed); }
BENCHMARK(FixedValues);

void ThreeArguments(benchmark::State& state) {
  Trigger<&KestTriggerEventWithArgumentsOnFakeEngine>(state, kThreeArguments);
}
BENCHMARK(ThreeArguments);

// An event of the random sequence drawn (KestRandomEventJson) and fired with its arguments, as fuzz-events
// does before the stand-in forwards it: what the library's share of one fuzzed event costs.
void DrawnEvent(benchmark::State& state) {
  KestJournalSetLimit(0);
  void* engine = engineWithHandler();
  std::string drawn(kDrawnCapacity, '\0');
  ApiCallParams params{};
  int32_t index = 0;
  for (auto _ : state) {
    const int32_t length =
        KestRandomEventJson(1, index++, kHandlerPrefix, drawn.data(), static_cast<int32_t>(drawn.size()));
    if (length < 0 || length >= static_cast<int32_t>(drawn.size())) {
      state.SkipWithError("not drawn whole");
      break;
    }
    const nlohmann::json event = nlohmann::json::parse(drawn.data(), drawn.data() + length);
    const std::string name = event["event"];
    const std::string arguments = event["args"].dump();
    params.name = name.c_str();
    params.data = arguments.c_str();
    if (KestTriggerEventWithArgumentsOnFakeEngine(engine, &params) != kDelivered) {
      state.SkipWithError(("not delivered: " + name).c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DrawnEvent);

}  // namespace

BENCHMARK_MAIN();

// A trigger with three arguments the test chose, next to the same event with its fixed values, both through
// the harness library's exports on one fake engine (the journal off, so that only the triggers are measured).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "debug/kest_harness.h"
#include "debug/rtc/sdk/irtc_engine.h"
#include "debug/rtc/sdk/irtc_engine_event_handler.h"

namespace {

namespace rtc = tevra::rtc;

constexpr char kEvent[] = "RtcEngineEventHandler_onJoinChannelSuccess";
constexpr char kFixed[] = "{}";
constexpr char kThreeArguments[] = R"({"channel":"lobby","uid":42,"elapsed":7})";
constexpr int32_t kDelivered = 0;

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

}  // namespace

BENCHMARK_MAIN();

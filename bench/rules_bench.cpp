// What rules cost a call through the harness library's debug engine, and the manual clock's advance over
// many queued deliveries. Compare medians of one run:
//   rules_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// - OtherApisRules/1000 against OtherApisRules/0: a call of an API without rules while 1,000 rules of other
//   APIs are listed, against no rules at all;
// - TenRulesLastMatching against OtherApisRules/0: ten rules of the called API, the oldest matching the
//   call's data and emitting a callback that is queued for the delivery thread;
// - QueuedTrigger: the emitted trigger alone, made by the test in delivery mode 1;
// - AdvanceOver/1000 and /10000: per delivery (items_per_second), the same when the advance is linear.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/harness_bench.h"
#include "debug/kest_harness.h"

namespace {

constexpr char kApi[] = "RtcEngine_enterChannel";
constexpr char kData[] = R"({"token":"t","channel":"demo","localUid":7})";
constexpr char kEvent[] = "RtcEngineEventHandler_onConnectionLost";

using kest::bench::harnessEngine;

// The call every benchmark makes.
struct Call : kest::bench::Call {
  Call() : kest::bench::Call(kApi, kData) {}
};

// A harness engine whose binding registered the event handler, in delivery mode 1.
std::unique_ptr<kest::KestDebugApiEngine> threadedEngineWithHandler() {
  auto engine = kest::bench::engineWithHandler();
  KestSetDeliveryMode(KEST_DELIVER_ON_ENGINE_THREAD);
  return engine;
}

// A clean harness: no rules, mocks or deliveries; the journal kept small so that recording is warm.
void resetHarness() {
  KestSetDeliveryMode(KEST_DELIVER_ON_CALLER);
  KestSetClock(KEST_REAL_CLOCK);
  KestReset();
  KestJournalSetLimit(64);
}

void OtherApisRules(benchmark::State& state) {
  resetHarness();
  for (int64_t index = 0; index < state.range(0); ++index) {
    const std::string rule = R"({"api":"RtcEngine_unrelated)" + std::to_string(index) + R"(","code":3})";
    if (KestAddRule(rule.c_str()) <= 0) state.SkipWithError("a rule was refused");
  }
  const auto engine = harnessEngine();
  Call call;
  for (auto _ : state) benchmark::DoNotOptimize(engine->CallApi(&call.params));
  resetHarness();
}

void TenRulesLastMatching(benchmark::State& state) {
  resetHarness();
  const auto engine = threadedEngineWithHandler();
  // Tried newest first: the nine newer ones ask for other channels. Argument 0: the matching one answers a
  // code and emits nothing, to show what the emit costs.
  KestAddRule(state.range(0) == 0
                  ? R"({"api":"RtcEngine_enterChannel","when":{"channel":"demo"},"code":0})"
                  : R"({"api":"RtcEngine_enterChannel","when":{"channel":"demo"},"emit":[{"event":"RtcEngineEventHandler_onConnectionLost"}]})");
  for (int index = 0; index < 9; ++index) {
    const std::string rule = R"({"api":"RtcEngine_enterChannel","when":{"channel":"other)" + std::to_string(index) +
                             R"("},"code":1})";
    KestAddRule(rule.c_str());
  }
  Call call;
  for (auto _ : state) benchmark::DoNotOptimize(engine->CallApi(&call.params));
  KestWaitForDeliveries(60000);
  resetHarness();
}

// The trigger TenRulesLastMatching/1's emit makes, made by the test itself: what the emit adds to the call
// cannot be less.
void QueuedTrigger(benchmark::State& state) {
  resetHarness();
  const auto engine = threadedEngineWithHandler();
  ApiCallParams trigger{};
  trigger.name = kEvent;
  trigger.data = "{}";
  for (auto _ : state) benchmark::DoNotOptimize(KestTriggerEventWithArguments(engine.get(), &trigger));
  KestWaitForDeliveries(60000);
  resetHarness();
}

void AdvanceOver(benchmark::State& state) {
  resetHarness();
  const auto engine = threadedEngineWithHandler();
  KestSetClock(KEST_MANUAL_CLOCK);
  ApiCallParams trigger{};
  trigger.name = kEvent;
  trigger.data = "{}";
  for (auto _ : state) {
    state.PauseTiming();
    for (int64_t index = 0; index < state.range(0); ++index) {
      KestTriggerEventWithArgumentsDelayed(engine.get(), &trigger, static_cast<int32_t>(1 + index % 1000));
    }
    state.ResumeTiming();
    if (KestAdvanceClock(1000) != state.range(0)) state.SkipWithError("not every delivery was made");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  resetHarness();
}

BENCHMARK(OtherApisRules)->Arg(0)->Arg(1000);
BENCHMARK(TenRulesLastMatching)->Arg(0)->Arg(1);
BENCHMARK(QueuedTrigger);
BENCHMARK(AdvanceOver)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

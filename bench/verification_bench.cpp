// What checking the binding layer's work costs. Compare medians of one run:
//   verification_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// - FindJournal against JournalText: selecting the calls of one API with given data from a full journal of
//   10,000 entries, against writing that journal whole;
// - CallCounted/1 and TriggerCounted/1 against /0: a harness call of the cheapest stand-in API and a trigger
//   delivered at once, with the surface counted (1) and not (0); CountingAlone is what one count of each
//   costs, to set against either (steadier than their difference on a shared machine; add
//   --benchmark_enable_random_interleaving=true there).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/harness_bench.h"
#include "debug/kest_harness.h"

namespace {

constexpr int kFullJournal = 10000;

using kest::bench::Call;
using kest::bench::engineWithHandler;

// A journal of 10,000 entries as a session leaves it: calls of a few APIs with their data, and triggers.
void fillJournal() {
  KestReset();
  KestJournalSetLimit(kFullJournal);
  const auto engine = engineWithHandler();
  ApiCallParams trigger{};
  trigger.name = "RtcEngineEventHandler_onUserJoined";
  trigger.data = R"({"uid":7,"elapsed":1})";
  for (int index = 0; KestJournalSize() < kFullJournal; ++index) {
    const std::string data = R"({"token":"t","channel":"room)" + std::to_string(index % 50) + R"(","localUid":7})";
    Call enter("RtcEngine_enterChannel", data.c_str());
    engine->CallApi(&enter.params);
    Call leave("RtcEngine_leaveChannel", "{}");
    engine->CallApi(&leave.params);
    KestTriggerEventWithArguments(engine.get(), &trigger);
  }
}

void JournalText(benchmark::State& state) {
  fillJournal();
  for (auto _ : state) benchmark::DoNotOptimize(KestJournalJson(nullptr, 0));
  KestReset();
}

void FindJournal(benchmark::State& state) {
  fillJournal();
  const char* filter = R"({"kind":"call","name":"RtcEngine_enterChannel","data":{"channel":"room7"}})";
  if (KestFindJournalJson(filter, nullptr, 0) <= static_cast<int32_t>(sizeof R"({"entries":[]})")) {
    state.SkipWithError("the filter selects nothing");
  }
  for (auto _ : state) benchmark::DoNotOptimize(KestFindJournalJson(filter, nullptr, 0));
  KestReset();
}

// The journal kept small, so that recording is warm and what is measured is the call and the counting.
void countingSurface(benchmark::State& state) {
  KestReset();
  KestJournalSetLimit(64);
  kest::harness::gJournal.countSurface(state.range(0) != 0);
}

void CallCounted(benchmark::State& state) {
  countingSurface(state);
  const auto engine = kest::bench::harnessEngine();
  Call call("RtcEngine_queryHardwareEncoderAvailable", "{}");
  for (auto _ : state) benchmark::DoNotOptimize(engine->CallApi(&call.params));
  kest::harness::gJournal.countSurface(true);
}

void TriggerCounted(benchmark::State& state) {
  countingSurface(state);
  const auto engine = engineWithHandler();
  ApiCallParams trigger{};
  trigger.name = "RtcEngineEventHandler_onUserJoined";
  trigger.data = "{}";
  for (auto _ : state) benchmark::DoNotOptimize(TriggerEventWithFakeApiEngine(engine.get(), &trigger));
  kest::harness::gJournal.countSurface(true);
}

// What counting alone costs a call and a trigger, next to the whole of either above: one count of an API and
// one of an event, names as long as the calls'.
void CountingAlone(benchmark::State& state) {
  kest::SurfaceCounts counts;
  for (auto _ : state) {
    counts.countCall("RtcEngine_queryHardwareEncoderAvailable", false);
    counts.countTrigger("RtcEngineEventHandler_onUserJoined", true);
  }
}

BENCHMARK(JournalText)->Unit(benchmark::kMillisecond);
BENCHMARK(FindJournal)->Unit(benchmark::kMillisecond);
BENCHMARK(CallCounted)->Arg(0)->Arg(1);
BENCHMARK(TriggerCounted)->Arg(0)->Arg(1);
BENCHMARK(CountingAlone);

}  // namespace

BENCHMARK_MAIN();

// What one trigger call of the largest family costs: building its table of 96 events, and running an
// event on it, with and without arguments that are allocated per call.
#include <benchmark/benchmark.h>

#include <string>

#include "debug/rtc/event_triggers/trigger_irtcengineeventhandler_event.h"

namespace {

constexpr char kData[] = "{}";
constexpr uint64_t kDataLength = sizeof(kData) - 1;

// Every callback keeps its empty default body, so only the trigger's own work is measured.
tevra::rtc::IRtcEngineEventHandler gHandler;

void BuildTable(benchmark::State& state) {
  for (auto _ : state) {
    tevra::rtc::TriggerIRtcEngineEventHandlerEvent trigger(&gHandler);
    benchmark::DoNotOptimize(trigger.table.get());
  }
}
BENCHMARK(BuildTable);

// A whole trigger call as the dispatcher makes it: a new object per event.
void TriggerCall(benchmark::State& state, const char* event) {
  for (auto _ : state) {
    tevra::rtc::TriggerIRtcEngineEventHandlerEvent trigger(&gHandler);
    std::string result;
    benchmark::DoNotOptimize(trigger.Call(event, kData, kDataLength, result));
  }
}
BENCHMARK_CAPTURE(TriggerCall, ScalarArguments, "RtcEngineEventHandler_onJoinChannelSuccess");
BENCHMARK_CAPTURE(TriggerCall, RecordArray, "RtcEngineEventHandler_onAudioVolumeIndication");
BENCHMARK_CAPTURE(TriggerCall, OwningRecord, "RtcEngineEventHandler_onDownlinkNetworkInfoUpdated");

// Running events on one object isolates the lookup and the argument work from the table build.
void RunOnBuiltTable(benchmark::State& state, const char* event) {
  tevra::rtc::TriggerIRtcEngineEventHandlerEvent trigger(&gHandler);
  std::string result;
  for (auto _ : state) benchmark::DoNotOptimize(trigger.Call(event, kData, kDataLength, result));
}
BENCHMARK_CAPTURE(RunOnBuiltTable, ScalarArguments, "RtcEngineEventHandler_onJoinChannelSuccess");
BENCHMARK_CAPTURE(RunOnBuiltTable, RecordArray, "RtcEngineEventHandler_onAudioVolumeIndication");

}  // namespace

BENCHMARK_MAIN();

// Resident memory before and after a million trigger calls spread over every family, on an engine where
// the stand-in's forwarders are registered for each. The two music events that hand a collection to their
// callback leave it allocated by design, so they run apart and report their growth per call.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "debug/kest_debugger.h"
#include "debug/rtc/event_triggers/trigger_dispatcher.h"
#include "tests/stress/every_observer.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace {

constexpr int64_t kCalls = 1'000'000;
constexpr int64_t kCollectionCalls = 100'000;
constexpr int64_t kBytesPerKiB = 1024;
constexpr char kData[] = "{}";
const std::vector<std::string> kCollectionEvents = {
    "MusicContentCenterEventHandler_onMusicChartsResult",
    "MusicContentCenterEventHandler_onMusicCollectionResult",
};

int64_t residentKiB() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0;
  int64_t resident = 0;
  statm >> size >> resident;
  return resident * static_cast<int64_t>(sysconf(_SC_PAGESIZE)) / kBytesPerKiB;
}

void* engineWithEveryObserver() {
  static void* const engine = [] {
    void* created = CreateFakeRtcEngine();
    static IApiEngineBase* const registrar = CreateKestApiEngine(created);
    if (!kest::test::registerEveryObserver(*registrar).empty()) std::abort();
    return created;
  }();
  return engine;
}

bool isCollectionEvent(const std::string& event) {
  return std::find(kCollectionEvents.begin(), kCollectionEvents.end(), event) != kCollectionEvents.end();
}

std::vector<std::string> everyOtherEvent() {
  std::vector<std::string> events;
  for (const auto& family : tevra::rtc::listTriggerFamilies()) {
    for (std::string_view event : family.events) {
      if (!isCollectionEvent(std::string(event))) events.emplace_back(event);
    }
  }
  return events;
}

int32_t fire(void* engine, const std::string& event) {
  ApiCallParams params{};
  params.name = event.c_str();
  params.data = kData;
  return TriggerEventWithFakeRtcEngine(engine, &params);
}

// One trigger call per iteration, cycling through `events`. A first pass over them all, before the
// measurement, lets every lazily built static settle.
void soak(benchmark::State& state, const std::vector<std::string>& events) {
  void* const engine = engineWithEveryObserver();
  for (const std::string& event : events) fire(engine, event);
  const int64_t before = residentKiB();
  std::size_t next = 0;
  int64_t undelivered = 0;
  for (auto _ : state) {
    if (fire(engine, events[next]) != 0) ++undelivered;
    next = (next + 1) % events.size();
  }
  const int64_t growth = residentKiB() - before;
  state.counters["rss_before_KiB"] = static_cast<double>(before);
  state.counters["rss_growth_KiB"] = static_cast<double>(growth);
  state.counters["growth_bytes_per_call"] =
      static_cast<double>(growth * kBytesPerKiB) / static_cast<double>(state.iterations());
  state.counters["undelivered"] = static_cast<double>(undelivered);
}

void EveryFamilyButCollections(benchmark::State& state) { soak(state, everyOtherEvent()); }
BENCHMARK(EveryFamilyButCollections)->Iterations(kCalls)->Unit(benchmark::kMillisecond);

void MusicCollectionEvents(benchmark::State& state) { soak(state, kCollectionEvents); }
BENCHMARK(MusicCollectionEvents)->Iterations(kCollectionCalls)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The forwarders have nowhere to send their events; only the library's own memory is measured.
  TevraWrapperSetEventSink(nullptr, nullptr);
  // The Ex family writes an info record per call, which would flood the console.
  spdlog::set_level(spdlog::level::warn);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

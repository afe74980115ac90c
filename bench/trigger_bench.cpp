// What a trigger call costs through the export, next to its floor: parsing "{}" and calling the observer
// directly. Every call builds its family's whole table anew, so the cost grows with the family: the
// one-event face family, the five-event music family, and the 96-event engine family.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

#include "debug/kest_debugger.h"
#include "debug/rtc/sdk/iengine_base.h"
#include "debug/rtc/sdk/imedia_engine.h"
#include "debug/rtc/sdk/imusic_content_center.h"
#include "debug/rtc/sdk/imusic_content_center_event_handler.h"
#include "debug/rtc/sdk/irtc_engine.h"
#include "debug/rtc/sdk/irtc_engine_event_handler.h"
#include "debug/rtc/sdk/media_frame_observers.h"

namespace {

constexpr char kData[] = "{}";

// Observers keep the SDK's empty default bodies, so only the library's own work is measured.
struct FaceObserver : tevra::media::IFaceInfoObserver {};
struct MusicHandler : tevra::rtc::IMusicContentCenterEventHandler {};

FaceObserver gFaceObserver;
MusicHandler gMusicHandler;
tevra::rtc::IRtcEngineEventHandlerEx gEventHandler;

// A fake engine from the export, with the three observers registered as a binding layer would.
void* engineWithObservers() {
  static void* const engine = [] {
    void* created = CreateFakeRtcEngine();
    auto* rtc = static_cast<tevra::rtc::IRtcEngineEx*>(created);
    rtc->setEventHandler(&gEventHandler);
    void* found = nullptr;
    rtc->lookupInterface(tevra::base::kMediaEngineInterfaceId, &found);
    static_cast<tevra::media::IMediaEngine*>(found)->setFaceInfoObserver(&gFaceObserver);
    rtc->lookupInterface(tevra::base::kMusicContentCenterInterfaceId, &found);
    static_cast<tevra::rtc::IMusicContentCenter*>(found)->setEventHandler(&gMusicHandler);
    return created;
  }();
  return engine;
}

void Floor(benchmark::State& state) {
  tevra::media::IFaceInfoObserver* observer = &gFaceObserver;
  for (auto _ : state) {
    const std::string text(kData);
    benchmark::DoNotOptimize(nlohmann::json::parse(text, nullptr, true, false));
    benchmark::DoNotOptimize(observer->onFaceInfo("10"));
  }
}
BENCHMARK(Floor);

void TriggerThroughExport(benchmark::State& state, const char* event) {
  void* engine = engineWithObservers();
  ApiCallParams params{};
  params.name = event;
  params.data = kData;
  for (auto _ : state) {
    if (TriggerEventWithFakeRtcEngine(engine, &params) != 0) state.SkipWithError("not delivered");
  }
}
BENCHMARK_CAPTURE(TriggerThroughExport, OneEventFamily, "FaceInfoObserver_onFaceInfo");
BENCHMARK_CAPTURE(TriggerThroughExport, MusicFamily, "MusicContentCenterEventHandler_onLyricResult");
BENCHMARK_CAPTURE(TriggerThroughExport, EngineFamily, "RtcEngineEventHandler_onJoinChannelSuccess");

}  // namespace

BENCHMARK_MAIN();

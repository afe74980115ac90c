// What a trigger call costs through the export, next to its floor: parsing "{}" and calling the observer
// directly. One event of every family runs, from the one-event families to the 96-event engine family, so
// that a cost growing with the family's size shows as a ratio to the floor; so does a name with no known
// prefix, which scans every prefix.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <cstdint>
#include <string>

#include "debug/kest_debugger.h"
#include "debug/rtc/sdk/idirect_cdn_streaming_event_handler.h"
#include "debug/rtc/sdk/iengine_base.h"
#include "debug/rtc/sdk/imedia_engine.h"
#include "debug/rtc/sdk/imedia_player.h"
#include "debug/rtc/sdk/imedia_player_observers.h"
#include "debug/rtc/sdk/imedia_recorder.h"
#include "debug/rtc/sdk/imedia_recorder_observer.h"
#include "debug/rtc/sdk/imetadata_observer.h"
#include "debug/rtc/sdk/imusic_content_center.h"
#include "debug/rtc/sdk/imusic_content_center_event_handler.h"
#include "debug/rtc/sdk/irtc_engine.h"
#include "debug/rtc/sdk/irtc_engine_event_handler.h"
#include "debug/rtc/sdk/media_frame_observers.h"

namespace {

namespace media = tevra::media;
namespace rtc = tevra::rtc;

constexpr char kData[] = "{}";
constexpr int32_t kDelivered = 0;
constexpr int32_t kUnknownEvent = -10086;
constexpr int32_t kMetadataKindVideo = 0;
constexpr int32_t kSpectrumPeriodMs = 100;
constexpr int64_t kProviderStartMs = 0;

// Observers keep the SDK's empty default bodies, so only the library's own work is measured.
struct Observers {
  rtc::IRtcEngineEventHandlerEx eventHandler;  // the engine family and the connection-scoped one
  struct : rtc::IDirectCdnStreamingEventHandler {
  } directCdn;
  struct : media::IAudioSpectrumObserver {
  } spectrum;
  struct : media::IAudioPcmFrameSink {
  } pcmSink;
  struct : media::IMediaPlayerVideoFrameObserver {
  } playerVideo;
  struct : rtc::IMediaPlayerCustomDataProvider {
  } dataProvider;
  struct : rtc::IMediaPlayerSourceObserver {
  } playerSource;
  struct : rtc::IMediaRecorderObserver {
  } recorder;
  struct : rtc::IMetadataObserver {
  } metadata;
  struct : rtc::IMusicContentCenterEventHandler {
  } music;
  struct : media::IVideoEncodedFrameObserver {
  } videoEncoded;
  struct : media::IVideoFrameObserver {
  } videoFrame;
  struct : media::IAudioEncodedFrameObserver {
  } audioEncoded;
  struct : media::IAudioFrameObserver {
  } audioFrame;
  struct : media::IFaceInfoObserver {
  } face;
};

Observers gObservers;

template <class Interface>
Interface* lookup(rtc::IRtcEngineEx& engine, int32_t id) {
  void* found = nullptr;
  engine.lookupInterface(id, &found);
  return static_cast<Interface*>(found);
}

// A fake engine from the export with an observer registered for every family, as a binding layer would
// register them. Only the engine's spectrum observer is set: with the player's too, one call would run the
// event twice.
void* engineWithObservers() {
  static void* const engine = [] {
    void* created = CreateFakeRtcEngine();
    auto& rtcEngine = *static_cast<rtc::IRtcEngineEx*>(created);
    rtcEngine.setEventHandler(&gObservers.eventHandler);
    rtcEngine.setDirectCdnStreamingEventHandler(&gObservers.directCdn);
    rtcEngine.setAudioSpectrumObserver(&gObservers.spectrum, kSpectrumPeriodMs);
    rtcEngine.setMetadataObserver(&gObservers.metadata, kMetadataKindVideo);
    rtcEngine.setAudioEncodedFrameObserver(rtc::EncodedAudioOptions{}, &gObservers.audioEncoded);

    // The engine keeps its players and its recorder for the life of the process.
    const tevra::RefHolder<rtc::IMediaPlayer> player = rtcEngine.createMediaPlayer();
    player->setAudioPcmFrameSink(&gObservers.pcmSink);
    player->setVideoFrameObserver(&gObservers.playerVideo);
    player->setCustomDataProvider(kProviderStartMs, &gObservers.dataProvider);
    player->setSourceObserver(&gObservers.playerSource);
    rtcEngine.obtainMediaRecorder()->setMediaRecorderObserver(&gObservers.recorder);

    auto* mediaEngine = lookup<media::IMediaEngine>(rtcEngine, tevra::base::kMediaEngineInterfaceId);
    mediaEngine->setVideoEncodedFrameObserver(&gObservers.videoEncoded);
    mediaEngine->setVideoFrameObserver(&gObservers.videoFrame);
    mediaEngine->setAudioFrameObserver(&gObservers.audioFrame);
    mediaEngine->setFaceInfoObserver(&gObservers.face);
    lookup<rtc::IMusicContentCenter>(rtcEngine, tevra::base::kMusicContentCenterInterfaceId)
        ->setEventHandler(&gObservers.music);
    return created;
  }();
  return engine;
}

void Floor(benchmark::State& state) {
  media::IFaceInfoObserver* observer = &gObservers.face;
  for (auto _ : state) {
    const std::string text(kData);
    benchmark::DoNotOptimize(nlohmann::json::parse(text, nullptr, true, false));
    benchmark::DoNotOptimize(observer->onFaceInfo("10"));
  }
}
BENCHMARK(Floor);

struct Case {
  const char* label;  // the family's size, as the benchmark's name shows it
  const char* event;
  int32_t expected;
};

// One event per family, in the dispatcher's prefix order, picked among those whose fake arguments cost
// least, so that what differs between the rows is the family and not the arguments.
constexpr Case kCases[] = {
    {"96events", "RtcEngineEventHandler_onJoinChannelSuccess", kDelivered},
    {"53events", "RtcEngineEventHandlerEx_onJoinChannelSuccess", kDelivered},
    {"2events", "DirectCdnStreamingEventHandler_onDirectCdnStreamingStateChanged", kDelivered},
    {"2events", "AudioSpectrumObserver_onLocalAudioSpectrum", kDelivered},
    {"1event", "AudioPcmFrameSink_onFrame", kDelivered},
    {"1event", "MediaPlayerVideoFrameObserver_onFrame", kDelivered},
    {"2events", "MediaPlayerCustomDataProvider_onSeek", kDelivered},
    {"11events", "MediaPlayerSourceObserver_onCompleted", kDelivered},
    {"2events", "MediaRecorderObserver_onRecorderStateChanged", kDelivered},
    {"3events", "MetadataObserver_getMaxMetadataSize", kDelivered},
    {"5events", "MusicContentCenterEventHandler_onLyricResult", kDelivered},
    {"1event", "VideoEncodedFrameObserver_onEncodedVideoFrameReceived", kDelivered},
    {"11events", "VideoFrameObserver_getRotationApplied", kDelivered},
    {"3events", "AudioEncodedFrameObserver_onRecordAudioEncodedFrame", kDelivered},
    {"11events", "AudioFrameObserver_getObservedAudioFramePosition", kDelivered},
    {"1event", "FaceInfoObserver_onFaceInfo", kDelivered},
    {"noFamily", "UnknownObserver_onEvent", kUnknownEvent},
};

void TriggerThroughExport(benchmark::State& state, const Case& row) {
  void* engine = engineWithObservers();
  ApiCallParams params{};
  params.name = row.event;
  params.data = kData;
  for (auto _ : state) {
    if (TriggerEventWithFakeRtcEngine(engine, &params) != row.expected)
      state.SkipWithError("unexpected code");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The connection-scoped family writes an info record on every call. It is still offered to the default
  // logger, which drops it at this level: the library's cost is measured, not the terminal's.
  spdlog::set_level(spdlog::level::warn);
  for (const Case& row : kCases) {
    benchmark::RegisterBenchmark((std::string("TriggerThroughExport/") + row.label + "/" + row.event).c_str(),
                                 TriggerThroughExport, row);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

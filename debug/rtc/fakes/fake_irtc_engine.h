// The fake native engine: answers every engine slot at once, keeps the handlers and observers registered on
// it and the sub-objects it owns, and hands them to the trigger dispatcher through getter slots.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "debug/rtc/fakes/fake_iaudio_device_manager.h"
#include "debug/rtc/fakes/fake_ilocal_spatial_audio_engine.h"
#include "debug/rtc/fakes/fake_imedia_engine.h"
#include "debug/rtc/fakes/fake_imedia_player.h"
#include "debug/rtc/fakes/fake_imedia_recorder.h"
#include "debug/rtc/fakes/fake_imusic_content_center.h"
#include "debug/rtc/fakes/fake_itevra_parameter.h"
#include "debug/rtc/fakes/fake_ivideo_device_manager.h"
#include "debug/rtc/fakes/fake_string.h"
#include "debug/rtc/fakes/slot_defaults.h"
#include "debug/rtc/sdk/irtc_engine.h"

namespace tevra::rtc {

// The few slots that answer one (true for a bool) where every other slot answers zero.
inline constexpr int kEngineSlotsAnsweringOne[] = {200, 259, 286};
inline constexpr int32_t kEngineAnswerOne = 1;

constexpr bool answersOneByDefault(int slot) {
  for (int one : kEngineSlotsAnsweringOne) {
    if (one == slot) return true;
  }
  return false;
}

template <class Result, int Slot>
Result engineDefaultAnswer() {
  if constexpr (std::is_arithmetic_v<Result>) {
    if constexpr (answersOneByDefault(Slot)) return static_cast<Result>(kEngineAnswerOne);
  }
  return fakes::zeroAnswer<Result>();
}

// Every slot of IRtcEngineEx answers its default and nothing is kept; string slots hand out a new
// FakeString and keep nothing either.
class FakeIRtcEngineExInternal : public IRtcEngineEx {
 public:
  // No id names an interface here: the out-pointer is left as it was.
  static constexpr int32_t kLookupAnswer = 0;

  int32_t lookupInterface(int32_t /*id*/, void** /*out*/) override { return kLookupAnswer; }  // slot 0
  ~FakeIRtcEngineExInternal() override;                                                       // slot 1

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define TEVRA_SLOT(slot, Result, name, parameters) \
  Result name parameters override { return engineDefaultAnswer<Result, slot>(); }
#define TEVRA_STRING_SLOT(slot, name) \
  int32_t name(util::StringHolder& value) override { return util::giveFakeString(value); }
#include "debug/rtc/sdk/irtc_engine_slots.inc"
// slots 260 to 313 follow slots 2 to 259
#include "debug/rtc/sdk/irtc_engine_ex_slots.inc"
#undef TEVRA_STRING_SLOT
#undef TEVRA_SLOT
#pragma GCC diagnostic pop
};

// The engine the binding layer drives. Registration slots store the pointer they are given, null included,
// without taking a reference; slots 314 to 320 hand the stored pointers to the trigger dispatcher. The
// engine owns its sub-objects outright; media players and an obtained recorder are never freed, since their
// reference operations count nothing and whoever obtained them may still use them. A recorder never
// obtained is reachable through the engine alone and goes with it.
class FakeIRtcEngine : public FakeIRtcEngineExInternal {
 public:
  // A few capability queries answer "supported" on the engine.
  static constexpr int32_t kSupported = 1;
  // Registrations, lookups and the capability-free defaults all answer this.
  static constexpr int32_t kDone = 0;

  FakeIRtcEngine();
  FakeIRtcEngine(const FakeIRtcEngine&) = delete;
  FakeIRtcEngine& operator=(const FakeIRtcEngine&) = delete;

  int32_t lookupInterface(int32_t id, void** out) override;      // slot 0
  ~FakeIRtcEngine() override;                                    // slot 1
  int32_t initialize(const RtcEngineContext& context) override;  // slot 3
  int32_t setAudioEncodedFrameObserver(const EncodedAudioOptions& options,
                                       media::IAudioEncodedFrameObserver* observer) override;  // slot 67
  RefHolder<IMediaPlayer> createMediaPlayer() override;                                        // slot 69
  RefHolder<IMediaRecorder> obtainMediaRecorder() override;                                    // slot 71
  int32_t setAudioSpectrumObserver(media::IAudioSpectrumObserver* observer,
                                   int32_t period) override;                                     // slot 146
  int32_t clearAudioSpectrumObserver(media::IAudioSpectrumObserver* observer) override;          // slot 147
  int32_t queryCameraZoomSupported() override;                                                   // slot 170
  int32_t queryCameraTorchSupported() override;                                                  // slot 171
  bool setEventHandler(IRtcEngineEventHandler* handler) override;                                // slot 201
  bool clearEventHandler(IRtcEngineEventHandler* handler) override;                              // slot 202
  int32_t setMetadataObserver(IMetadataObserver* observer, int32_t metadataKind) override;       // slot 218
  int32_t clearMetadataObserver(IMetadataObserver* observer, int32_t metadataKind) override;     // slot 219
  int32_t setDirectCdnStreamingEventHandler(IDirectCdnStreamingEventHandler* handler) override;  // slot 237
  int32_t queryFeatureAvailable(int32_t feature) override;                                       // slot 258

  virtual FakeIMediaPlayer* getMediaPlayer();                                    // slot 314
  virtual IRtcEngineEventHandler* getEventHandler();                             // slot 315
  virtual media::IAudioEncodedFrameObserver* getAudioEncodedFrameObserver();     // slot 316
  virtual IDirectCdnStreamingEventHandler* getDirectCdnStreamingEventHandler();  // slot 317
  virtual media::IAudioSpectrumObserver* getAudioSpectrumObserver();             // slot 318
  virtual IMetadataObserver* getMetadataObserver();                              // slot 319
  virtual FakeIMediaRecorder* getMediaRecorder();                                // slot 320

  // Forgets every handler, observer, provider and sink registered on the engine, its sub-objects and
  // every media player it made, as if none ever was. Frees nothing: whoever holds a player, the recorder
  // or a sub-object keeps using it, and player ids go on.
  void clearRegistrations();

  int32_t nextMediaPlayerId = 0;
  IRtcEngineEventHandler* eventHandler = nullptr;
  media::IAudioEncodedFrameObserver* audioEncodedFrameObserver = nullptr;
  IDirectCdnStreamingEventHandler* directCdnStreamingEventHandler = nullptr;
  media::IAudioSpectrumObserver* audioSpectrumObserver = nullptr;
  IMetadataObserver* metadataObserver = nullptr;
  RefHolder<FakeIMediaPlayer> mediaPlayer;
  RefHolder<FakeIMediaRecorder> mediaRecorder;
  std::unique_ptr<base::FakeITevraParameterInternal> parameter;
  std::unique_ptr<FakeIAudioDeviceManager> audioDeviceManager;
  std::unique_ptr<FakeIVideoDeviceManager> videoDeviceManager;
  std::unique_ptr<media::FakeIMediaEngine> mediaEngine;
  std::unique_ptr<FakeILocalSpatialAudioEngine> localSpatialAudioEngine;
  std::unique_ptr<FakeIMusicContentCenter> musicContentCenter;
  // Every player made, the current one last: older ones keep what was registered on them.
  std::vector<FakeIMediaPlayer*> mediaPlayers;
  // The harness library's number for an engine it made (1, 2, ...); 0 for every other engine.
  int32_t harnessId = 0;
  // Whether the recorder this engine made outlives it: set once obtainMediaRecorder (slot 71) has handed it
  // out, since a caller's handle counts nothing.
  bool recorderKept = false;

  // Told of every engine about to be destroyed, when set (the harness library drops what it queued for it).
  static inline std::atomic<void (*)(const FakeIRtcEngine* engine)> destroying{nullptr};

 private:
  // The only allocations of a media player and of the recorder, which are never freed by design once
  // handed out (leak checks name these two functions).
  static FakeIMediaPlayer* newMediaPlayer(int32_t playerId);
  static FakeIMediaRecorder* newMediaRecorder();

  // The recorder this engine made, whatever `mediaRecorder` holds now.
  FakeIMediaRecorder* ownRecorder = nullptr;
};

}  // namespace tevra::rtc

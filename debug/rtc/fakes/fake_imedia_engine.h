// The fake media engine: moves no frames, and keeps the four frame observers that the media frame trigger
// families fire.
#pragma once

#include <cstdint>

#include "debug/rtc/fakes/slot_defaults.h"
#include "debug/rtc/sdk/imedia_engine.h"

namespace tevra::media {

// A media engine that answers every slot at once and keeps nothing.
class FakeIMediaEngineInternal : public IMediaEngine {
 public:
#include "debug/rtc/fakes/slot_defaults_begin.inc"
#include "debug/rtc/sdk/imedia_engine_slots.inc"
#include "debug/rtc/fakes/slot_defaults_end.inc"
};

// The media engine the fake engine owns: registration slots store the pointer they are given, null included,
// without taking a reference, and slots 21 to 24 hand the stored pointers to the trigger dispatcher.
class FakeIMediaEngine : public FakeIMediaEngineInternal {
 public:
  // No track is really opened, so every caller is handed the first track id.
  static constexpr int32_t kFirstCustomTrackId = 1;

  ~FakeIMediaEngine() override = default;  // slot 20

  int32_t setAudioFrameObserver(IAudioFrameObserver* observer) override;                // slot 0
  int32_t setVideoFrameObserver(IVideoFrameObserver* observer) override;                // slot 1
  int32_t setVideoEncodedFrameObserver(IVideoEncodedFrameObserver* observer) override;  // slot 2
  int32_t setFaceInfoObserver(IFaceInfoObserver* observer) override;                    // slot 3
  int32_t openCustomAudioTrack(int32_t trackKind, int32_t sampleRate,
                               int32_t channelCount) override;  // slot 8

  // The getters do not follow the field order.
  virtual IAudioFrameObserver* getAudioFrameObserver();                // slot 21
  virtual IVideoEncodedFrameObserver* getVideoEncodedFrameObserver();  // slot 22
  virtual IFaceInfoObserver* getFaceInfoObserver();                    // slot 23
  virtual IVideoFrameObserver* getVideoFrameObserver();                // slot 24

  // Forgets every observer registered, as if none ever was.
  void clearRegistrations();

  IAudioFrameObserver* audioFrameObserver = nullptr;
  IVideoFrameObserver* videoFrameObserver = nullptr;
  IVideoEncodedFrameObserver* videoEncodedFrameObserver = nullptr;
  IFaceInfoObserver* faceInfoObserver = nullptr;
};

}  // namespace tevra::media

// The fake local spatial audio engine: places nothing and renders nothing.
#pragma once

#include <cstdint>

#include "debug/rtc/fakes/slot_defaults.h"
#include "debug/rtc/sdk/ispatial_audio.h"

namespace tevra::rtc {

// Defaults for slots 4 to 24; the reference operations stay pure, so it cannot be created by itself.
class FakeILocalSpatialAudioEngineInternal : public ILocalSpatialAudioEngine {
 public:
#include "debug/rtc/fakes/slot_defaults_begin.inc"
#include "debug/rtc/sdk/ibase_spatial_audio_engine_slots.inc"
#include "debug/rtc/sdk/ilocal_spatial_audio_engine_slots.inc"
#include "debug/rtc/fakes/slot_defaults_end.inc"
};

// The spatial audio engine the fake engine owns outright, although it is counted.
class FakeILocalSpatialAudioEngine : public FakeILocalSpatialAudioEngineInternal {
 public:
  // Nothing is counted, so a release never lets the engine go.
  static constexpr int32_t kUncountedRelease = 1;

  ~FakeILocalSpatialAudioEngine() override;  // slot 3

  void addReference() override {}                                    // slot 0
  int32_t releaseReference() override { return kUncountedRelease; }  // slot 1
  bool hasReferences() override { return false; }                    // slot 2
};

}  // namespace tevra::rtc

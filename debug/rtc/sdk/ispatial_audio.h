// Spatial audio: places the listener, media players and remote users in a scene and renders what each
// listener hears from where it stands.
#pragma once

#include <cstdint>

#include "ref_count.h"

namespace tevra::rtc {

// What every spatial audio engine can do. Position arrays are read during the call and not kept.
class IBaseSpatialAudioEngine : public RefCountInterface {
 public:
  // slots 0 to 3: RefCountInterface
#define TEVRA_SLOT(slot, Result, name, parameters) virtual Result name parameters = 0;
#include "ibase_spatial_audio_engine_slots.inc"
#undef TEVRA_SLOT
};

// Spatial audio computed on this device from positions the application supplies for every remote user.
class ILocalSpatialAudioEngine : public IBaseSpatialAudioEngine {
 public:
#define TEVRA_SLOT(slot, Result, name, parameters) virtual Result name parameters = 0;
#include "ilocal_spatial_audio_engine_slots.inc"
#undef TEVRA_SLOT
};

}  // namespace tevra::rtc

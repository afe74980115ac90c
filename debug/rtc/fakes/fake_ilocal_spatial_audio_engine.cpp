#include "debug/rtc/fakes/fake_ilocal_spatial_audio_engine.h"

namespace tevra::rtc {

// Out of line so that the class's vtable is emitted once, here.
FakeILocalSpatialAudioEngine::~FakeILocalSpatialAudioEngine() = default;

}  // namespace tevra::rtc

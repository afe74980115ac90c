#include "debug/rtc/fakes/fake_iaudio_device_collection.h"

namespace tevra::rtc {

// Out of line so that the class's vtable is emitted once, here.
FakeIAudioDeviceCollectionInternal::~FakeIAudioDeviceCollectionInternal() = default;

}  // namespace tevra::rtc

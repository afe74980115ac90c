#include "debug/rtc/fakes/fake_ivideo_device_collection.h"

namespace tevra::rtc {

// Out of line so that the class's vtable is emitted once, here.
FakeIVideoDeviceCollectionInternal::~FakeIVideoDeviceCollectionInternal() = default;

}  // namespace tevra::rtc

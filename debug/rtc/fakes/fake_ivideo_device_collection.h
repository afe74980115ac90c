// The fake camera list: lists no camera.
#pragma once

#include "debug/rtc/fakes/slot_defaults.h"
#include "debug/rtc/sdk/idevice_manager.h"

namespace tevra::rtc {

// Used as it is: every slot answers its default, and release() leaves the list to its manager.
class FakeIVideoDeviceCollectionInternal : public IVideoDeviceCollection {
 public:
  ~FakeIVideoDeviceCollectionInternal() override;  // slot 0

#include "debug/rtc/fakes/slot_defaults_begin.inc"
#include "debug/rtc/sdk/ivideo_device_collection_slots.inc"
#include "debug/rtc/fakes/slot_defaults_end.inc"
};

}  // namespace tevra::rtc

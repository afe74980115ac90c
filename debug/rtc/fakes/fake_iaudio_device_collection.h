// The fake audio device list: lists no device, and describes any device it is asked about with a default
// description.
#pragma once

#include "debug/rtc/fakes/slot_defaults.h"
#include "debug/rtc/sdk/idevice_manager.h"

namespace tevra::rtc {

// Used as it is: every slot answers its default, and release() leaves the list to its manager.
class FakeIAudioDeviceCollectionInternal : public IAudioDeviceCollection {
 public:
  ~FakeIAudioDeviceCollectionInternal() override;  // slot 0

#include "debug/rtc/fakes/slot_defaults_begin.inc"
#include "debug/rtc/sdk/iaudio_device_collection_slots.inc"
#include "debug/rtc/fakes/slot_defaults_end.inc"
};

}  // namespace tevra::rtc

// The audio and video device managers, and the device lists they hand out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ref_count.h"

namespace tevra::rtc {

inline constexpr std::size_t kAudioDeviceNameBytes = 256;
// The list index of a description that was not read from a device list.
inline constexpr int32_t kUnlistedAudioDevice = -1;

// Describes one audio device. A default-made description names no device, so it follows the system's
// default device and has no place in any list.
struct AudioDeviceDescription {
  char deviceName[kAudioDeviceNameBytes] = {};  // zero-terminated
  bool isMuted = false;
  bool followsSystemDefault = true;
  int32_t listIndex = kUnlistedAudioDevice;
};
static_assert(sizeof(AudioDeviceDescription) == 264);
static_assert(offsetof(AudioDeviceDescription, deviceName) == 0);
static_assert(offsetof(AudioDeviceDescription, isMuted) == 256);
static_assert(offsetof(AudioDeviceDescription, followsSystemDefault) == 257);
static_assert(offsetof(AudioDeviceDescription, listIndex) == 260);

// A list of audio devices. It belongs to the manager that made it: callers give it back with release()
// and never delete it.
class IAudioDeviceCollection {
 public:
  virtual ~IAudioDeviceCollection() {}  // slot 0
#define TEVRA_SLOT(slot, Result, name, parameters) virtual Result name parameters = 0;
#include "iaudio_device_collection_slots.inc"
#undef TEVRA_SLOT
};

// Chooses, adjusts and checks the speakers and microphones. Lists it hands out stay its own.
class IAudioDeviceManager : public RefCountInterface {
 public:
  // slots 0 to 3: RefCountInterface
#define TEVRA_SLOT(slot, Result, name, parameters) virtual Result name parameters = 0;
#include "iaudio_device_manager_slots.inc"
#undef TEVRA_SLOT
};

// A list of cameras, owned like an audio device list by the manager that made it.
class IVideoDeviceCollection {
 public:
  virtual ~IVideoDeviceCollection() {}  // slot 0
#define TEVRA_SLOT(slot, Result, name, parameters) virtual Result name parameters = 0;
#include "ivideo_device_collection_slots.inc"
#undef TEVRA_SLOT
};

// Chooses and checks the cameras. Lists it hands out stay its own.
class IVideoDeviceManager {
 public:
  virtual ~IVideoDeviceManager() {}  // slot 0
#define TEVRA_SLOT(slot, Result, name, parameters) virtual Result name parameters = 0;
#include "ivideo_device_manager_slots.inc"
#undef TEVRA_SLOT
};

}  // namespace tevra::rtc

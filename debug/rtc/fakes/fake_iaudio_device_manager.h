// The fake audio device manager: owns every device list it hands out, and keeps the one level that can be
// written and read back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "debug/rtc/fakes/slot_defaults.h"
#include "debug/rtc/sdk/idevice_manager.h"

namespace tevra::rtc {

// Defaults for slots 4 to 31; the reference operations stay pure, so it cannot be created by itself.
class FakeIAudioDeviceManagerInternal : public IAudioDeviceManager {
 public:
#include "debug/rtc/fakes/slot_defaults_begin.inc"
#include "debug/rtc/sdk/iaudio_device_manager_slots.inc"
#include "debug/rtc/fakes/slot_defaults_end.inc"
};

// The audio device manager the fake engine owns outright, although it is counted.
class FakeIAudioDeviceManager : public FakeIAudioDeviceManagerInternal {
 public:
  // Nothing is counted, so a release never lets the manager go.
  static constexpr int32_t kUncountedRelease = 1;

  FakeIAudioDeviceManager() = default;
  FakeIAudioDeviceManager(const FakeIAudioDeviceManager&) = delete;
  FakeIAudioDeviceManager& operator=(const FakeIAudioDeviceManager&) = delete;
  // Destroys the lists in the order they were handed out.
  ~FakeIAudioDeviceManager() override;  // slot 3

  void addReference() override {}                                    // slot 0
  int32_t releaseReference() override { return kUncountedRelease; }  // slot 1
  bool hasReferences() override { return false; }                    // slot 2

  IAudioDeviceCollection* listSpeakers() override;        // slot 4
  IAudioDeviceCollection* listMicrophones() override;     // slot 5
  int32_t changeMicrophoneLevel(int32_t level) override;  // slot 14
  int32_t readMicrophoneLevel(int32_t* level) override;   // slot 15

  // Every list slots 4 and 5 handed out, in creation order; they live as long as the manager.
  std::vector<std::unique_ptr<IAudioDeviceCollection>> collections;
  int32_t storedValue = 0;

 private:
  IAudioDeviceCollection* handOutCollection();
};

}  // namespace tevra::rtc

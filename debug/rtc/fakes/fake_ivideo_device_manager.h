// The fake video device manager: owns every camera list it hands out.
#pragma once

#include <memory>
#include <vector>

#include "debug/rtc/fakes/slot_defaults.h"
#include "debug/rtc/sdk/idevice_manager.h"

namespace tevra::rtc {

// A video device manager that answers every slot at once and keeps nothing.
class FakeIVideoDeviceManagerInternal : public IVideoDeviceManager {
 public:
#include "debug/rtc/fakes/slot_defaults_begin.inc"
#include "debug/rtc/sdk/ivideo_device_manager_slots.inc"
#include "debug/rtc/fakes/slot_defaults_end.inc"
};

// The video device manager the fake engine owns.
class FakeIVideoDeviceManager : public FakeIVideoDeviceManagerInternal {
 public:
  FakeIVideoDeviceManager() = default;
  FakeIVideoDeviceManager(const FakeIVideoDeviceManager&) = delete;
  FakeIVideoDeviceManager& operator=(const FakeIVideoDeviceManager&) = delete;
  // Destroys the lists in the order they were handed out.
  ~FakeIVideoDeviceManager() override;  // slot 0

  IVideoDeviceCollection* listCameras() override;  // slot 1

  // Every list slot 1 handed out, in creation order; they live as long as the manager.
  std::vector<std::unique_ptr<IVideoDeviceCollection>> collections;
};

}  // namespace tevra::rtc

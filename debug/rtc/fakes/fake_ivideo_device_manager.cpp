#include "debug/rtc/fakes/fake_ivideo_device_manager.h"

#include "debug/rtc/fakes/fake_ivideo_device_collection.h"

namespace tevra::rtc {

// A vector leaves the order in which it destroys its elements open, so it is fixed here.
FakeIVideoDeviceManager::~FakeIVideoDeviceManager() {
  for (auto& collection : collections) collection.reset();
}

IVideoDeviceCollection* FakeIVideoDeviceManager::listCameras() {
  collections.push_back(std::make_unique<FakeIVideoDeviceCollectionInternal>());
  return collections.back().get();
}

}  // namespace tevra::rtc

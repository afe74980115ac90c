#include "debug/rtc/fakes/fake_iaudio_device_manager.h"

#include "debug/rtc/fakes/fake_iaudio_device_collection.h"

namespace tevra::rtc {
namespace {

constexpr int32_t kDone = 0;

}  // namespace

// A vector leaves the order in which it destroys its elements open, so it is fixed here.
FakeIAudioDeviceManager::~FakeIAudioDeviceManager() {
  for (auto& collection : collections) collection.reset();
}

IAudioDeviceCollection* FakeIAudioDeviceManager::listSpeakers() { return handOutCollection(); }

IAudioDeviceCollection* FakeIAudioDeviceManager::listMicrophones() { return handOutCollection(); }

int32_t FakeIAudioDeviceManager::changeMicrophoneLevel(int32_t level) {
  storedValue = level;
  return kDone;
}

// A null out-pointer has nowhere to receive the level: nothing is written.
int32_t FakeIAudioDeviceManager::readMicrophoneLevel(int32_t* level) {
  if (level) *level = storedValue;
  return kDone;
}

IAudioDeviceCollection* FakeIAudioDeviceManager::handOutCollection() {
  collections.push_back(std::make_unique<FakeIAudioDeviceCollectionInternal>());
  return collections.back().get();
}

}  // namespace tevra::rtc

/*
 * Keeps four observer pointers, each in a field that its set slot overwrites and its getter
 * returns, so the latest registration wins. Nothing here calls through the pointers or tracks
 * their lifetime: an observer must be unregistered before it is destroyed, or a getter will still
 * hand out its address.
 */
#include "debug/rtc/fakes/fake_imedia_engine.h"

namespace tevra::media {
namespace {

// Every registration succeeds: nothing is checked.
constexpr int32_t kStored = 0;

}  // namespace

// There are no clearing slots: registering null empties a field.
int32_t FakeIMediaEngine::setAudioFrameObserver(IAudioFrameObserver* observer) {
  audioFrameObserver = observer;
  return kStored;
}

int32_t FakeIMediaEngine::setVideoFrameObserver(IVideoFrameObserver* observer) {
  videoFrameObserver = observer;
  return kStored;
}

int32_t FakeIMediaEngine::setVideoEncodedFrameObserver(IVideoEncodedFrameObserver* observer) {
  videoEncodedFrameObserver = observer;
  return kStored;
}

int32_t FakeIMediaEngine::setFaceInfoObserver(IFaceInfoObserver* observer) {
  faceInfoObserver = observer;
  return kStored;
}

int32_t FakeIMediaEngine::openCustomAudioTrack(int32_t /*trackKind*/, int32_t /*sampleRate*/,
                                               int32_t /*channelCount*/) {
  // The arguments are ignored, so two calls in a row both return 1 and the id cannot tell tracks
  // apart.
  return kFirstCustomTrackId;
}

IAudioFrameObserver* FakeIMediaEngine::getAudioFrameObserver() { return audioFrameObserver; }

IVideoEncodedFrameObserver* FakeIMediaEngine::getVideoEncodedFrameObserver() {
  return videoEncodedFrameObserver;
}

IFaceInfoObserver* FakeIMediaEngine::getFaceInfoObserver() { return faceInfoObserver; }

IVideoFrameObserver* FakeIMediaEngine::getVideoFrameObserver() { return videoFrameObserver; }

void FakeIMediaEngine::clearRegistrations() {
  // A new observer field needs a line here too, or its registration would survive the reset.
  audioFrameObserver = nullptr;
  videoFrameObserver = nullptr;
  videoEncodedFrameObserver = nullptr;
  faceInfoObserver = nullptr;
}

}  // namespace tevra::media

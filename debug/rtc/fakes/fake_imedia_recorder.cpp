/*
 * Keeps a single observer pointer: registering overwrites the previous one without telling it, the
 * getter returns whatever is stored, and clearing sets it back to null.
 */
#include "debug/rtc/fakes/fake_imedia_recorder.h"

namespace tevra::rtc {
namespace {

// Every registration succeeds: nothing is checked.
constexpr int32_t kStored = 0;

}  // namespace

int32_t FakeIMediaRecorder::setMediaRecorderObserver(IMediaRecorderObserver* observer) {
  mediaRecorderObserver = observer;
  return kStored;
}

IMediaRecorderObserver* FakeIMediaRecorder::getMediaRecorderObserver() { return mediaRecorderObserver; }

void FakeIMediaRecorder::clearRegistrations() { mediaRecorderObserver = nullptr; }

}  // namespace tevra::rtc

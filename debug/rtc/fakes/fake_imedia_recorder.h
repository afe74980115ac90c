// The fake media recorder: records nothing, and keeps the observer that the recorder trigger family fires.
#pragma once

#include <cstdint>

#include "debug/rtc/fakes/slot_defaults.h"
#include "debug/rtc/sdk/imedia_recorder.h"

namespace tevra::rtc {

// A media recorder that answers every slot at once and keeps nothing.
class FakeIMediaRecorderInternal : public IMediaRecorder {
 public:
  // Nothing is counted, so a release never lets the recorder go.
  static constexpr int32_t kUncountedRelease = 1;

  void addReference() override {}                                    // slot 0
  int32_t releaseReference() override { return kUncountedRelease; }  // slot 1
  bool hasReferences() override { return false; }                    // slot 2

#include "debug/rtc/fakes/slot_defaults_begin.inc"
#include "debug/rtc/sdk/imedia_recorder_slots.inc"
#include "debug/rtc/fakes/slot_defaults_end.inc"
};

// The engine's one recorder: slot 4 stores the observer it is given, null included, without taking a
// reference, and slot 7 hands it to the trigger dispatcher.
class FakeIMediaRecorder : public FakeIMediaRecorderInternal {
 public:
  ~FakeIMediaRecorder() override = default;  // slot 3

  int32_t setMediaRecorderObserver(IMediaRecorderObserver* observer) override;  // slot 4

  virtual IMediaRecorderObserver* getMediaRecorderObserver();  // slot 7

  // Forgets the observer registered, as if none ever was.
  void clearRegistrations();

  IMediaRecorderObserver* mediaRecorderObserver = nullptr;
};

}  // namespace tevra::rtc

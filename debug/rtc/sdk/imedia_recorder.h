// The media recorder: writes a channel's streams to a file and reports its progress to one observer.
#pragma once

#include <cstdint>

#include "ref_count.h"

namespace tevra::rtc {

class IMediaRecorderObserver;

// The observer is never owned: the recorder only keeps the pointer it is given.
class IMediaRecorder : public RefCountInterface {
 public:
  // slots 0 to 3: RefCountInterface
#define TEVRA_SLOT(slot, Result, name, parameters) virtual Result name parameters = 0;
#include "imedia_recorder_slots.inc"
#undef TEVRA_SLOT
};

}  // namespace tevra::rtc

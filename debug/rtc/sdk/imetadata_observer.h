// Metadata sent along with the video stream: how large it may be, filling it in, and receiving it.
#pragma once

#include <cstdint>

#include "rtc_engine_records.h"

namespace tevra::rtc {

// Every callback does nothing unless overridden; the queries then answer 0 and false.
class IMetadataObserver {
 public:
  // slot 0
  virtual ~IMetadataObserver() {}
  // slot 1: the largest payload, in bytes, the observer will hand over.
  virtual int32_t getMaxMetadataSize() { return 0; }
  // slot 2: fills `metadata` (its buffer holds `byteCount` bytes) for the next frame; true to send it.
  virtual bool onReadyToSendMetadata(Metadata& /*metadata*/, int32_t /*source_type*/) { return false; }
  // slot 3
  virtual void onMetadataReceived(const Metadata& /*metadata*/) {}
};

}  // namespace tevra::rtc

// What the media recorder reports while it records a channel's streams.
#pragma once

#include <cstdint>

#include "rtc_engine_records.h"

namespace tevra::rtc {

// The recorder keeps the pointer it is given and never owns or deletes the observer, so the interface
// has no destructor slot. Every callback does nothing unless overridden.
class IMediaRecorderObserver {
 public:
  // slot 0
  virtual void onRecorderStateChanged(const char* /*channelId*/, uint32_t /*uid*/, int32_t /*state*/,
                                      int32_t /*error*/) {}
  // slot 1
  virtual void onRecorderInfoUpdated(const char* /*channelId*/, uint32_t /*uid*/,
                                     const RecorderInfo& /*info*/) {}

 protected:
  ~IMediaRecorderObserver() = default;
};

}  // namespace tevra::rtc

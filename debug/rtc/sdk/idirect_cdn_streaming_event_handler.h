// Reports of a stream pushed straight to a CDN, without a channel.
#pragma once

#include <cstdint>

#include "rtc_engine_records.h"

namespace tevra::rtc {

// Every callback does nothing unless overridden.
class IDirectCdnStreamingEventHandler {
 public:
  // slot 0
  virtual ~IDirectCdnStreamingEventHandler() {}
  // slot 1
  virtual void onDirectCdnStreamingStateChanged(int32_t /*state*/, int32_t /*error*/,
                                                const char* /*message*/) {}
  // slot 2
  virtual void onDirectCdnStreamingStats(const DirectCdnStreamingStats& /*stats*/) {}
};

}  // namespace tevra::rtc

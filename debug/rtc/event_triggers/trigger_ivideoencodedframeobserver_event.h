// Fires the encoded video frame observer's callback ("VideoEncodedFrameObserver_" events).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/sdk/media_frame_observers.h"

namespace tevra::rtc {

// Ties one observer to the events fired at it. The class never deletes the observer, so its owner
// must keep it alive for as long as Call may run.
class TriggerIVideoEncodedFrameObserverEvent {
 public:
  explicit TriggerIVideoEncodedFrameObserverEvent(media::IVideoEncodedFrameObserver* observer);

  // result is taken by reference, so every caller has to supply a string.
  int32_t Call(const char* event, const char* data, uint64_t length, std::string& result);

  int32_t triggerOnEncodedVideoFrameReceived(const char* data, uint64_t length, std::string& result);

  media::IVideoEncodedFrameObserver* observer;  // not owned
  std::unique_ptr<TriggerTable> table;
};

}  // namespace tevra::rtc

// Fires the media recorder observer's callbacks ("MediaRecorderObserver_" events).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/sdk/imedia_recorder_observer.h"

namespace tevra::rtc {

class TriggerIMediaRecorderObserverEvent {
 public:
  explicit TriggerIMediaRecorderObserverEvent(IMediaRecorderObserver* observer);

  int32_t Call(const char* event, const char* data, uint64_t length, std::string& result);

  int32_t triggerOnRecorderStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRecorderInfoUpdated(const char* data, uint64_t length, std::string& result);

  IMediaRecorderObserver* observer;  // not owned
  std::unique_ptr<TriggerTable> table;
};

}  // namespace tevra::rtc

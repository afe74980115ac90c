// Fires the media recorder observer's callbacks ("MediaRecorderObserver_" events).
#pragma once

#include <cstdint>
#include <string>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/sdk/imedia_recorder_observer.h"

namespace tevra::rtc {

class TriggerIMediaRecorderObserverEvent {
 public:
  static constexpr char kPrefix[] = "MediaRecorderObserver_";
  static constexpr char kClassName[] = "TriggerIMediaRecorderObserverEvent";

  explicit TriggerIMediaRecorderObserverEvent(IMediaRecorderObserver* observer);

  int32_t Call(const char* event, const char* data, uint64_t length, std::string& result);

  IMediaRecorderObserver* observer;  // not owned
  const TriggerTable* table;         // the family's, shared by all its trigger objects

  // Built on first use, once per process.
  static const TriggerTable& sharedTable();

 private:
  static void addEvents(TriggerTable& events);
};

}  // namespace tevra::rtc

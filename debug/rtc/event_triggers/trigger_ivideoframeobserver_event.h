// Fires the raw video frame observer's callbacks and queries ("VideoFrameObserver_" events).
#pragma once

#include <cstdint>
#include <string>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/sdk/media_frame_observers.h"

namespace tevra::rtc {

class TriggerIVideoFrameObserverEvent {
 public:
  static constexpr char kPrefix[] = "VideoFrameObserver_";
  static constexpr char kClassName[] = "TriggerIVideoFrameObserverEvent";

  explicit TriggerIVideoFrameObserverEvent(media::IVideoFrameObserver* observer);

  int32_t Call(const char* event, const char* data, uint64_t length, std::string& result);

  media::IVideoFrameObserver* observer;  // not owned
  const TriggerTable* table;             // the family's, shared by all its trigger objects

  // Built on first use, once per process.
  static const TriggerTable& sharedTable();

 private:
  static void addEvents(TriggerTable& events);
};

}  // namespace tevra::rtc

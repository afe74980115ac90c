// Fires the face information observer's callback ("FaceInfoObserver_" events).
#pragma once

#include <cstdint>
#include <string>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/sdk/media_frame_observers.h"

namespace tevra::rtc {

class TriggerIFaceInfoObserverEvent {
 public:
  static constexpr char kPrefix[] = "FaceInfoObserver_";
  static constexpr char kClassName[] = "TriggerIFaceInfoObserverEvent";

  explicit TriggerIFaceInfoObserverEvent(media::IFaceInfoObserver* observer);

  int32_t Call(const char* event, const char* data, uint64_t length, std::string& result);

  media::IFaceInfoObserver* observer;  // not owned
  const TriggerTable* table;           // the family's, shared by all its trigger objects

  // Built on first use, once per process.
  static const TriggerTable& sharedTable();

 private:
  static void addEvents(TriggerTable& events);
};

}  // namespace tevra::rtc

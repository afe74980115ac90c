// Fires the music content center handler's callbacks ("MusicContentCenterEventHandler_" events).
#pragma once

#include <cstdint>
#include <string>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/sdk/imusic_content_center_event_handler.h"

namespace tevra::rtc {

class TriggerIMusicContentCenterEventHandlerEvent {
 public:
  static constexpr char kPrefix[] = "MusicContentCenterEventHandler_";
  static constexpr char kClassName[] = "TriggerIMusicContentCenterEventHandlerEvent";

  explicit TriggerIMusicContentCenterEventHandlerEvent(IMusicContentCenterEventHandler* observer);

  int32_t Call(const char* event, const char* data, uint64_t length, std::string& result);

  IMusicContentCenterEventHandler* observer;  // not owned
  const TriggerTable* table;                  // the family's, shared by all its trigger objects

  // Built on first use, once per process.
  static const TriggerTable& sharedTable();

 private:
  static void addEvents(TriggerTable& events);
};

}  // namespace tevra::rtc

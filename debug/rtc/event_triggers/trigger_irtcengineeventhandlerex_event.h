// Fires the engine event handler's connection-scoped callbacks ("RtcEngineEventHandlerEx_" events).
#pragma once

#include <cstdint>
#include <string>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/sdk/irtc_engine_event_handler.h"

namespace tevra::rtc {

class TriggerIRtcEngineEventHandlerExEvent {
 public:
  static constexpr char kPrefix[] = "RtcEngineEventHandlerEx_";
  static constexpr char kClassName[] = "TriggerIRtcEngineEventHandlerExEvent";

  // `observer` may be null; nothing may be triggered then. Writes one info record with the observer's
  // address, every time, once the object holds the family's table.
  explicit TriggerIRtcEngineEventHandlerExEvent(IRtcEngineEventHandlerEx* observer);

  int32_t Call(const char* event, const char* data, uint64_t length, std::string& result);

  IRtcEngineEventHandlerEx* observer;  // not owned
  const TriggerTable* table;           // the family's, shared by all its trigger objects

  // Built on first use, once per process.
  static const TriggerTable& sharedTable();

 private:
  static void addEvents(TriggerTable& events);
};

}  // namespace tevra::rtc

// Fires the engine event handler's engine-wide callbacks ("RtcEngineEventHandler_" events).
#pragma once

#include <cstdint>
#include <string>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/sdk/irtc_engine_event_handler.h"

namespace tevra::rtc {

class TriggerIRtcEngineEventHandlerEvent {
 public:
  static constexpr char kPrefix[] = "RtcEngineEventHandler_";
  static constexpr char kClassName[] = "TriggerIRtcEngineEventHandlerEvent";

  // `observer` may be null; nothing may be triggered then.
  explicit TriggerIRtcEngineEventHandlerEvent(IRtcEngineEventHandler* observer);

  int32_t Call(const char* event, const char* data, uint64_t length, std::string& result);

  IRtcEngineEventHandler* observer;  // not owned
  const TriggerTable* table;         // the family's, shared by all its trigger objects

  // Built on first use, once per process.
  static const TriggerTable& sharedTable();

 private:
  static void addEvents(TriggerTable& events);
};

}  // namespace tevra::rtc

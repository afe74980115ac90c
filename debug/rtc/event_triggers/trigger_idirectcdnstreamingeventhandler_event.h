// Fires the direct CDN streaming handler's callbacks ("DirectCdnStreamingEventHandler_" events).
#pragma once

#include <cstdint>
#include <string>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/sdk/idirect_cdn_streaming_event_handler.h"

namespace tevra::rtc {

class TriggerIDirectCdnStreamingEventHandlerEvent {
 public:
  static constexpr char kPrefix[] = "DirectCdnStreamingEventHandler_";
  static constexpr char kClassName[] = "TriggerIDirectCdnStreamingEventHandlerEvent";

  explicit TriggerIDirectCdnStreamingEventHandlerEvent(IDirectCdnStreamingEventHandler* observer);

  int32_t Call(const char* event, const char* data, uint64_t length, std::string& result);

  IDirectCdnStreamingEventHandler* observer;  // not owned
  const TriggerTable* table;                  // the family's, shared by all its trigger objects

  // Built on first use, once per process.
  static const TriggerTable& sharedTable();

 private:
  static void addEvents(TriggerTable& events);
};

}  // namespace tevra::rtc

// Fires the metadata observer's callbacks ("MetadataObserver_" events).
#pragma once

#include <cstdint>
#include <string>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/sdk/imetadata_observer.h"

namespace tevra::rtc {

class TriggerIMetadataObserverEvent {
 public:
  static constexpr char kPrefix[] = "MetadataObserver_";
  static constexpr char kClassName[] = "TriggerIMetadataObserverEvent";

  explicit TriggerIMetadataObserverEvent(IMetadataObserver* observer);

  int32_t Call(const char* event, const char* data, uint64_t length, std::string& result);

  IMetadataObserver* observer;  // not owned
  const TriggerTable* table;    // the family's, shared by all its trigger objects

  // Built on first use, once per process.
  static const TriggerTable& sharedTable();

 private:
  static void addEvents(TriggerTable& events);
};

}  // namespace tevra::rtc

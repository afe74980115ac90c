// Fires the media player custom data provider's callbacks ("MediaPlayerCustomDataProvider_" events).
#pragma once

#include <cstdint>
#include <string>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/sdk/imedia_player_observers.h"

namespace tevra::rtc {

class TriggerIMediaPlayerCustomDataProviderEvent {
 public:
  static constexpr char kPrefix[] = "MediaPlayerCustomDataProvider_";
  static constexpr char kClassName[] = "TriggerIMediaPlayerCustomDataProviderEvent";

  explicit TriggerIMediaPlayerCustomDataProviderEvent(IMediaPlayerCustomDataProvider* observer);

  int32_t Call(const char* event, const char* data, uint64_t length, std::string& result);

  IMediaPlayerCustomDataProvider* observer;  // not owned
  const TriggerTable* table;                 // the family's, shared by all its trigger objects

  // Built on first use, once per process.
  static const TriggerTable& sharedTable();

 private:
  static void addEvents(TriggerTable& events);
};

}  // namespace tevra::rtc

// Fires the media player source observer's callbacks ("MediaPlayerSourceObserver_" events).
#pragma once

#include <cstdint>
#include <string>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/sdk/imedia_player_observers.h"

namespace tevra::rtc {

class TriggerIMediaPlayerSourceObserverEvent {
 public:
  static constexpr char kPrefix[] = "MediaPlayerSourceObserver_";
  static constexpr char kClassName[] = "TriggerIMediaPlayerSourceObserverEvent";

  explicit TriggerIMediaPlayerSourceObserverEvent(IMediaPlayerSourceObserver* observer);

  int32_t Call(const char* event, const char* data, uint64_t length, std::string& result);

  IMediaPlayerSourceObserver* observer;  // not owned
  const TriggerTable* table;             // the family's, shared by all its trigger objects

  // Built on first use, once per process.
  static const TriggerTable& sharedTable();

 private:
  static void addEvents(TriggerTable& events);
};

}  // namespace tevra::rtc

// Fires the media player source observer's callbacks ("MediaPlayerSourceObserver_" events).
#pragma once

#include <cstdint>
#include <string>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/sdk/imedia_player_observers.h"

namespace tevra::rtc {

class TriggerIMediaPlayerSourceObserverEvent {
 public:
  explicit TriggerIMediaPlayerSourceObserverEvent(IMediaPlayerSourceObserver* observer);

  int32_t Call(const char* event, const char* data, uint64_t length, std::string& result);

  int32_t triggerOnPlayerSourceStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnPositionChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnPlayerEvent(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnMetaData(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnPlayBufferUpdated(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnPreloadEvent(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnCompleted(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnTevraCDNTokenWillExpire(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnPlayerSrcInfoChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnPlayerInfoUpdated(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnAudioVolumeIndication(const char* data, uint64_t length, std::string& result);

  IMediaPlayerSourceObserver* observer;  // not owned
  const TriggerTable* table;             // the family's, shared by all its trigger objects

  // Built on first use, once per process.
  static const TriggerTable& sharedTable();

 private:
  static void addEvents(TriggerTable& events);
};

}  // namespace tevra::rtc

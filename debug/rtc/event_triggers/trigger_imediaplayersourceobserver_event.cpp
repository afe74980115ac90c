#include "debug/rtc/event_triggers/trigger_imediaplayersourceobserver_event.h"

#include "debug/rtc/event_triggers/fake_arguments.h"
#include "debug/rtc/fake_values.h"

namespace tevra::rtc {
namespace {

constexpr std::size_t kEventCount = 11;
constexpr int32_t kPlayerStateIdle = 0;
constexpr int32_t kPlayerReasonNone = 0;
constexpr int32_t kPlayerEventSeekBegin = 0;
constexpr int32_t kPreloadEventBegin = 0;

}  // namespace

TriggerIMediaPlayerSourceObserverEvent::TriggerIMediaPlayerSourceObserverEvent(
    IMediaPlayerSourceObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIMediaPlayerSourceObserverEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIMediaPlayerSourceObserverEvent::addEvents>(kEventCount);
}

void TriggerIMediaPlayerSourceObserverEvent::addEvents(TriggerTable& events) {
  using Self = TriggerIMediaPlayerSourceObserverEvent;
  events.add("MediaPlayerSourceObserver_onPlayerSourceStateChanged",
             bindTrigger<&Self::triggerOnPlayerSourceStateChanged>());
  events.add("MediaPlayerSourceObserver_onPositionChanged", bindTrigger<&Self::triggerOnPositionChanged>());
  events.add("MediaPlayerSourceObserver_onPlayerEvent", bindTrigger<&Self::triggerOnPlayerEvent>());
  events.add("MediaPlayerSourceObserver_onMetaData", bindTrigger<&Self::triggerOnMetaData>());
  events.add("MediaPlayerSourceObserver_onPlayBufferUpdated",
             bindTrigger<&Self::triggerOnPlayBufferUpdated>());
  events.add("MediaPlayerSourceObserver_onPreloadEvent", bindTrigger<&Self::triggerOnPreloadEvent>());
  events.add("MediaPlayerSourceObserver_onCompleted", bindTrigger<&Self::triggerOnCompleted>());
  events.add("MediaPlayerSourceObserver_onTevraCDNTokenWillExpire",
             bindTrigger<&Self::triggerOnTevraCDNTokenWillExpire>());
  events.add("MediaPlayerSourceObserver_onPlayerSrcInfoChanged",
             bindTrigger<&Self::triggerOnPlayerSrcInfoChanged>());
  events.add("MediaPlayerSourceObserver_onPlayerInfoUpdated",
             bindTrigger<&Self::triggerOnPlayerInfoUpdated>());
  events.add("MediaPlayerSourceObserver_onAudioVolumeIndication",
             bindTrigger<&Self::triggerOnAudioVolumeIndication>());
}

int32_t TriggerIMediaPlayerSourceObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                                     std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

int32_t TriggerIMediaPlayerSourceObserverEvent::triggerOnPlayerSourceStateChanged(const char* data,
                                                                                  uint64_t length,
                                                                                  std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onPlayerSourceStateChanged(kPlayerStateIdle, kPlayerReasonNone);  // slot 1
  });
}

int32_t TriggerIMediaPlayerSourceObserverEvent::triggerOnPositionChanged(const char* data, uint64_t length,
                                                                         std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onPositionChanged(kFakeValue);  // slot 2
  });
}

int32_t TriggerIMediaPlayerSourceObserverEvent::triggerOnPlayerEvent(const char* data, uint64_t length,
                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onPlayerEvent(kPlayerEventSeekBegin, kFakeValue, kFakeText);  // slot 3
  });
}

int32_t TriggerIMediaPlayerSourceObserverEvent::triggerOnMetaData(const char* data, uint64_t length,
                                                                  std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    // The length argument stays the fake small value although the buffer holds more.
    const ByteBuffer bytes(kFakeBufferBytes);
    observer->onMetaData(bytes.get(), kFakeSmallValue);  // slot 4
  });
}

int32_t TriggerIMediaPlayerSourceObserverEvent::triggerOnPlayBufferUpdated(const char* data, uint64_t length,
                                                                           std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onPlayBufferUpdated(kFakeValue);  // slot 5
  });
}

int32_t TriggerIMediaPlayerSourceObserverEvent::triggerOnPreloadEvent(const char* data, uint64_t length,
                                                                      std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onPreloadEvent(kFakeText, kPreloadEventBegin);  // slot 6
  });
}

int32_t TriggerIMediaPlayerSourceObserverEvent::triggerOnCompleted(const char* data, uint64_t length,
                                                                   std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onCompleted();  // slot 7
  });
}

int32_t TriggerIMediaPlayerSourceObserverEvent::triggerOnTevraCDNTokenWillExpire(const char* data,
                                                                                 uint64_t length,
                                                                                 std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onTevraCDNTokenWillExpire();  // slot 8
  });
}

int32_t TriggerIMediaPlayerSourceObserverEvent::triggerOnPlayerSrcInfoChanged(const char* data,
                                                                              uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<SrcInfo> from;
    Fake<SrcInfo> to;
    observer->onPlayerSrcInfoChanged(*from, *to);  // slot 9
  });
}

int32_t TriggerIMediaPlayerSourceObserverEvent::triggerOnPlayerInfoUpdated(const char* data, uint64_t length,
                                                                           std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<PlayerUpdatedInfo> info;
    observer->onPlayerInfoUpdated(*info);  // slot 10
  });
}

int32_t TriggerIMediaPlayerSourceObserverEvent::triggerOnAudioVolumeIndication(const char* data,
                                                                               uint64_t length,
                                                                               std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onAudioVolumeIndication(kFakeSmallValue);  // slot 11
  });
}

}  // namespace tevra::rtc

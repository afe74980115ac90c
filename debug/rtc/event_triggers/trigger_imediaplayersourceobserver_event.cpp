/*
 * Fires a media player source observer's callbacks by event name, with fixed numbers, fake text
 * and fake records as arguments. kEvents pairs each callback with its arguments and is the single
 * place where events are declared. The constructor obtains the shared table filled from that list,
 * and Call passes it to callTrigger with the object that holds the observer.
 */
#include "debug/rtc/event_triggers/trigger_imediaplayersourceobserver_event.h"

#include "debug/rtc/event_triggers/event_declarations.h"

namespace tevra::rtc {
namespace {

// The four zero constants are kept apart, so changing the value for one event leaves the others
// alone. As declared, onPlayerSourceStateChanged gets state 0 and reason 0.
constexpr field_kind::Fixed<int32_t> kPlayerStateIdle{0};
constexpr field_kind::Fixed<int32_t> kPlayerReasonNone{0};
constexpr field_kind::Fixed<int32_t> kPlayerEventSeekBegin{0};
constexpr field_kind::Fixed<int32_t> kPreloadEventBegin{0};
// The callback is told a length of one although the buffer holds kFakeBufferBytes bytes of kFakeByte.
constexpr parameter_kind::Buffer kMetaDataBytes = [] {
  // bytes() takes one size, so the descriptor is first built for the full buffer.
  parameter_kind::Buffer buffer = bytes("data", "length", kFakeBufferBytes);
  // Only the length member is replaced, and this must follow the bytes() call, whose returned
  // descriptor would otherwise overwrite it.
  buffer.length = kOneByte;
  return buffer;
}();

using Observer = IMediaPlayerSourceObserver;
constexpr auto kEvents =
    declarationList(KEST_EVENT(onPlayerSourceStateChanged, 1)(arg("state", kPlayerStateIdle),
                                                              arg("reason", kPlayerReasonNone)),
                    KEST_EVENT(onPositionChanged, 2)(arg("position_ms", kTen)),
                    KEST_EVENT(onPlayerEvent, 3)(arg("eventCode", kPlayerEventSeekBegin),
                                                 arg("elapsedTime", kTen), arg("message", kText)),
                    KEST_EVENT(onMetaData, 4)(kMetaDataBytes),
                    KEST_EVENT(onPlayBufferUpdated, 5)(arg("playCachedBuffer", kTen)),
                    KEST_EVENT(onPreloadEvent, 6)(arg("src", kText), arg("event", kPreloadEventBegin)),
                    KEST_EVENT(onCompleted, 7)(), KEST_EVENT(onTevraCDNTokenWillExpire, 8)(),
                    KEST_EVENT(onPlayerSrcInfoChanged, 9)(record("from"), record("to")),
                    KEST_EVENT(onPlayerInfoUpdated, 10)(record("info")),
                    KEST_EVENT(onAudioVolumeIndication, 11)(arg("volume", kOne)));

}  // namespace

TriggerIMediaPlayerSourceObserverEvent::TriggerIMediaPlayerSourceObserverEvent(
    IMediaPlayerSourceObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIMediaPlayerSourceObserverEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIMediaPlayerSourceObserverEvent::addEvents>(kDeclaredEventCount<kEvents>);
}

void TriggerIMediaPlayerSourceObserverEvent::addEvents(TriggerTable& events) {
  addDeclaredEvents<TriggerIMediaPlayerSourceObserverEvent, kEvents>(events);
}

int32_t TriggerIMediaPlayerSourceObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                                     std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

}  // namespace tevra::rtc

/*
 * Fires a custom data provider's read and seek callbacks by event name, with made-up arguments.
 * kEvents declares the two callbacks, addEvents turns the list into table entries, and Call looks
 * to that shared table through callTrigger. The provider comes from the object passed as this.
 */
#include "debug/rtc/event_triggers/trigger_imediaplayercustomdataprovider_event.h"

#include "debug/rtc/event_triggers/event_declarations.h"

namespace tevra::rtc {
namespace {

using Observer = IMediaPlayerCustomDataProvider;
// One bytes() entry names both buffer and bufferSize, so the pointer and its length are declared
// together and not as two arg() entries.
constexpr auto kEvents = declarationList(KEST_EVENT(onReadData, 0)(bytes("buffer", "bufferSize", kOneByte)),
                                         KEST_EVENT(onSeek, 1)(arg("offset", kTen), arg("whence", kOne)));

}  // namespace

TriggerIMediaPlayerCustomDataProviderEvent::TriggerIMediaPlayerCustomDataProviderEvent(
    IMediaPlayerCustomDataProvider* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIMediaPlayerCustomDataProviderEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIMediaPlayerCustomDataProviderEvent::addEvents>(
      kDeclaredEventCount<kEvents>);
}

void TriggerIMediaPlayerCustomDataProviderEvent::addEvents(TriggerTable& events) {
  addDeclaredEvents<TriggerIMediaPlayerCustomDataProviderEvent, kEvents>(events);
}

int32_t TriggerIMediaPlayerCustomDataProviderEvent::Call(const char* event, const char* data, uint64_t length,
                                                         std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

}  // namespace tevra::rtc

/*
 * Runs a sink's one callback, which takes a frame record, by looking the event name up in a
 * one-entry table; any other name gives kTriggerNotHandled and invokes nothing.
 */
#include "debug/rtc/event_triggers/trigger_iaudiopcmframesink_event.h"

#include "debug/rtc/event_triggers/event_declarations.h"

namespace tevra::rtc {
namespace {

using Observer = media::IAudioPcmFrameSink;
constexpr auto kEvents = declarationList(KEST_EVENT(onFrame, 0)(record("frame")));

}  // namespace

TriggerIAudioPcmFrameSinkEvent::TriggerIAudioPcmFrameSinkEvent(media::IAudioPcmFrameSink* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIAudioPcmFrameSinkEvent::sharedTable() {
  // One entry gets 1 * 2 = 2 slots, and the slot left empty is what ends the probe for an unknown
  // name.
  return sharedTriggerTable<&TriggerIAudioPcmFrameSinkEvent::addEvents>(kDeclaredEventCount<kEvents>);
}

void TriggerIAudioPcmFrameSinkEvent::addEvents(TriggerTable& events) {
  addDeclaredEvents<TriggerIAudioPcmFrameSinkEvent, kEvents>(events);
}

int32_t TriggerIAudioPcmFrameSinkEvent::Call(const char* event, const char* data, uint64_t length,
                                             std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

}  // namespace tevra::rtc

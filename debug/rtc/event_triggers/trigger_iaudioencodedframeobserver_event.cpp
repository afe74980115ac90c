/*
 * Delivers encoded audio frame events to one observer, from a compile-time list that gives each
 * callback a byte buffer with its length and an info record. The first object built, or an earlier
 * call to sharedTable, turns that list into a lookup table that later objects share. Call then
 * finds the event there by name and runs it on the object itself.
 */
#include "debug/rtc/event_triggers/trigger_iaudioencodedframeobserver_event.h"

#include "debug/rtc/event_triggers/event_declarations.h"

namespace tevra::rtc {
namespace {

using Observer = media::IAudioEncodedFrameObserver;
constexpr auto kEvents =
    declarationList(KEST_EVENT(onRecordAudioEncodedFrame, 0)(bytes("frameBuffer", "length", kOneByte),
                                                             record("audioEncodedFrameInfo")),
                    KEST_EVENT(onPlaybackAudioEncodedFrame, 1)(bytes("frameBuffer", "length", kOneByte),
                                                               record("audioEncodedFrameInfo")),
                    KEST_EVENT(onMixedAudioEncodedFrame, 2)(bytes("frameBuffer", "length", kOneByte),
                                                            record("audioEncodedFrameInfo")));

}  // namespace

TriggerIAudioEncodedFrameObserverEvent::TriggerIAudioEncodedFrameObserverEvent(
    media::IAudioEncodedFrameObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIAudioEncodedFrameObserverEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIAudioEncodedFrameObserverEvent::addEvents>(kDeclaredEventCount<kEvents>);
}

void TriggerIAudioEncodedFrameObserverEvent::addEvents(TriggerTable& events) {
  // Call passes `this` on as a void pointer, so the class named here has to be this one; the
  // compiler could not catch a mismatch.
  addDeclaredEvents<TriggerIAudioEncodedFrameObserverEvent, kEvents>(events);
}

int32_t TriggerIAudioEncodedFrameObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                                     std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

}  // namespace tevra::rtc

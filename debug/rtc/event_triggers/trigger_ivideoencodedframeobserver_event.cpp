/*
 * Declares the single event of the encoded video frame family and forwards calls for it. Call
 * hands the event name, the data and the object itself to callTrigger, so the observer travels
 * inside the object and callTrigger's return value reaches the caller unchanged.
 */
#include "debug/rtc/event_triggers/trigger_ivideoencodedframeobserver_event.h"

#include "debug/rtc/event_triggers/event_declarations.h"

namespace tevra::rtc {
namespace {

using Observer = media::IVideoEncodedFrameObserver;
// Three descriptors stand for four names, because bytes ties imageBuffer to its length;
// kFakeBufferBytes is given once for the pair.
constexpr auto kEvents = declarationList(KEST_EVENT(onEncodedVideoFrameReceived, 0)(
    arg("uid", kTen), bytes("imageBuffer", "length", kFakeBufferBytes), record("videoEncodedFrameInfo")));

}  // namespace

TriggerIVideoEncodedFrameObserverEvent::TriggerIVideoEncodedFrameObserverEvent(
    media::IVideoEncodedFrameObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIVideoEncodedFrameObserverEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIVideoEncodedFrameObserverEvent::addEvents>(kDeclaredEventCount<kEvents>);
}

void TriggerIVideoEncodedFrameObserverEvent::addEvents(TriggerTable& events) {
  addDeclaredEvents<TriggerIVideoEncodedFrameObserverEvent, kEvents>(events);
}

int32_t TriggerIVideoEncodedFrameObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                                     std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

}  // namespace tevra::rtc

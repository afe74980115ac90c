/*
 * Fires onFaceInfo on a face information observer when Call is given that event's name, with fake
 * text as the argument. The constructor fetches the table built from kEvents, and Call hands it to
 * callTrigger along with the object.
 */
#include "debug/rtc/event_triggers/trigger_ifaceinfoobserver_event.h"

#include "debug/rtc/event_triggers/event_declarations.h"

namespace tevra::rtc {
namespace {

using Observer = media::IFaceInfoObserver;
// What the observer answers is discarded.
constexpr auto kEvents = declarationList(KEST_EVENT(onFaceInfo, 0)(arg("outFaceInfo", kText)));

}  // namespace

TriggerIFaceInfoObserverEvent::TriggerIFaceInfoObserverEvent(media::IFaceInfoObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIFaceInfoObserverEvent::sharedTable() {
  // The count comes from the same list that addEvents registers, so a new declaration in kEvents
  // changes both together.
  return sharedTriggerTable<&TriggerIFaceInfoObserverEvent::addEvents>(kDeclaredEventCount<kEvents>);
}

void TriggerIFaceInfoObserverEvent::addEvents(TriggerTable& events) {
  addDeclaredEvents<TriggerIFaceInfoObserverEvent, kEvents>(events);
}

int32_t TriggerIFaceInfoObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                            std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

}  // namespace tevra::rtc

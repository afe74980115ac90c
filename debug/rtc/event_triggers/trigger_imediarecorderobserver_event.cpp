/*
 * Fires a media recorder observer's state and info callbacks by event name, with fake channel
 * text, a fixed uid and fixed or fake details. The declarations in kEvents fill the shared table,
 * which Call passes to callTrigger together with the object holding the observer.
 */
#include "debug/rtc/event_triggers/trigger_imediarecorderobserver_event.h"

#include "debug/rtc/event_triggers/event_declarations.h"

namespace tevra::rtc {
namespace {

// onRecorderStateChanged sends this 0 together with kMinusOne as the state, so a handler under
// test sees a negative state without an error code.
constexpr field_kind::Fixed<int32_t> kRecorderErrorNone{0};

using Observer = IMediaRecorderObserver;
constexpr auto kEvents = declarationList(
    KEST_EVENT(onRecorderStateChanged, 0)(arg("channelId", kText), arg("uid", kTen), arg("state", kMinusOne),
                                          arg("error", kRecorderErrorNone)),
    KEST_EVENT(onRecorderInfoUpdated, 1)(arg("channelId", kText), arg("uid", kTen), record("info")));

}  // namespace

TriggerIMediaRecorderObserverEvent::TriggerIMediaRecorderObserverEvent(IMediaRecorderObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIMediaRecorderObserverEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIMediaRecorderObserverEvent::addEvents>(kDeclaredEventCount<kEvents>);
}

void TriggerIMediaRecorderObserverEvent::addEvents(TriggerTable& events) {
  addDeclaredEvents<TriggerIMediaRecorderObserverEvent, kEvents>(events);
}

int32_t TriggerIMediaRecorderObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                                 std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

}  // namespace tevra::rtc

#include "debug/rtc/event_triggers/trigger_ifaceinfoobserver_event.h"

#include "debug/rtc/fake_values.h"

namespace tevra::rtc {
namespace {

constexpr std::size_t kEventCount = 1;

}  // namespace

TriggerIFaceInfoObserverEvent::TriggerIFaceInfoObserverEvent(media::IFaceInfoObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIFaceInfoObserverEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIFaceInfoObserverEvent::addEvents>(kEventCount);
}

void TriggerIFaceInfoObserverEvent::addEvents(TriggerTable& events) {
  using Self = TriggerIFaceInfoObserverEvent;
  events.add("FaceInfoObserver_onFaceInfo", bindTrigger<&Self::triggerOnFaceInfo>());
}

int32_t TriggerIFaceInfoObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                            std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

int32_t TriggerIFaceInfoObserverEvent::triggerOnFaceInfo(const char* data, uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onFaceInfo(kFakeText);  // slot 0
  });
}

}  // namespace tevra::rtc

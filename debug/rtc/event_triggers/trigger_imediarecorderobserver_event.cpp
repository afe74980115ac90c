#include "debug/rtc/event_triggers/trigger_imediarecorderobserver_event.h"

#include "debug/rtc/event_triggers/fake_arguments.h"
#include "debug/rtc/fake_values.h"

namespace tevra::rtc {
namespace {

constexpr std::size_t kEventCount = 2;
constexpr int32_t kRecorderErrorNone = 0;

}  // namespace

TriggerIMediaRecorderObserverEvent::TriggerIMediaRecorderObserverEvent(IMediaRecorderObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIMediaRecorderObserverEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIMediaRecorderObserverEvent::addEvents>(kEventCount);
}

void TriggerIMediaRecorderObserverEvent::addEvents(TriggerTable& events) {
  using Self = TriggerIMediaRecorderObserverEvent;
  events.add("MediaRecorderObserver_onRecorderStateChanged",
             bindTrigger<&Self::triggerOnRecorderStateChanged>());
  events.add("MediaRecorderObserver_onRecorderInfoUpdated",
             bindTrigger<&Self::triggerOnRecorderInfoUpdated>());
}

int32_t TriggerIMediaRecorderObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                                 std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

int32_t TriggerIMediaRecorderObserverEvent::triggerOnRecorderStateChanged(const char* data, uint64_t length,
                                                                          std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onRecorderStateChanged(kFakeText, kFakeValue, kFakeNegativeValue,
                                     kRecorderErrorNone);  // slot 0
  });
}

int32_t TriggerIMediaRecorderObserverEvent::triggerOnRecorderInfoUpdated(const char* data, uint64_t length,
                                                                         std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RecorderInfo> info;
    observer->onRecorderInfoUpdated(kFakeText, kFakeValue, *info);  // slot 1
  });
}

}  // namespace tevra::rtc

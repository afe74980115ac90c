#include "debug/rtc/event_triggers/trigger_idirectcdnstreamingeventhandler_event.h"

#include "debug/rtc/event_triggers/fake_arguments.h"
#include "debug/rtc/fake_values.h"

namespace tevra::rtc {
namespace {

constexpr std::size_t kEventCount = 2;
constexpr int32_t kStreamingStateIdle = 0;
constexpr int32_t kStreamingErrorNone = 0;

}  // namespace

TriggerIDirectCdnStreamingEventHandlerEvent::TriggerIDirectCdnStreamingEventHandlerEvent(
    IDirectCdnStreamingEventHandler* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIDirectCdnStreamingEventHandlerEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIDirectCdnStreamingEventHandlerEvent::addEvents>(kEventCount);
}

void TriggerIDirectCdnStreamingEventHandlerEvent::addEvents(TriggerTable& events) {
  using Self = TriggerIDirectCdnStreamingEventHandlerEvent;
  events.add("DirectCdnStreamingEventHandler_onDirectCdnStreamingStateChanged",
             bindTrigger<&Self::triggerOnDirectCdnStreamingStateChanged>());
  events.add("DirectCdnStreamingEventHandler_onDirectCdnStreamingStats",
             bindTrigger<&Self::triggerOnDirectCdnStreamingStats>());
}

int32_t TriggerIDirectCdnStreamingEventHandlerEvent::Call(const char* event, const char* data,
                                                          uint64_t length, std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

int32_t TriggerIDirectCdnStreamingEventHandlerEvent::triggerOnDirectCdnStreamingStateChanged(const char* data,
                                                                                             uint64_t length,
                                                                                             std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onDirectCdnStreamingStateChanged(kStreamingStateIdle, kStreamingErrorNone,
                                               kFakeText);  // slot 1
  });
}

int32_t TriggerIDirectCdnStreamingEventHandlerEvent::triggerOnDirectCdnStreamingStats(const char* data,
                                                                                      uint64_t length,
                                                                                      std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<DirectCdnStreamingStats> stats;
    observer->onDirectCdnStreamingStats(*stats);  // slot 2
  });
}

}  // namespace tevra::rtc

#include "debug/rtc/event_triggers/trigger_imetadataobserver_event.h"

#include "debug/rtc/event_triggers/fake_arguments.h"

namespace tevra::rtc {
namespace {

constexpr std::size_t kEventCount = 3;
constexpr int32_t kVideoSourcePrimaryCamera = 0;

}  // namespace

TriggerIMetadataObserverEvent::TriggerIMetadataObserverEvent(IMetadataObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIMetadataObserverEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIMetadataObserverEvent::addEvents>(kEventCount);
}

void TriggerIMetadataObserverEvent::addEvents(TriggerTable& events) {
  using Self = TriggerIMetadataObserverEvent;
  events.add("MetadataObserver_getMaxMetadataSize", bindTrigger<&Self::triggerGetMaxMetadataSize>());
  events.add("MetadataObserver_onReadyToSendMetadata", bindTrigger<&Self::triggerOnReadyToSendMetadata>());
  events.add("MetadataObserver_onMetadataReceived", bindTrigger<&Self::triggerOnMetadataReceived>());
}

int32_t TriggerIMetadataObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                            std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

// The observer's answers to the queries are not the trigger's result.
int32_t TriggerIMetadataObserverEvent::triggerGetMaxMetadataSize(const char* data, uint64_t length,
                                                                 std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->getMaxMetadataSize();  // slot 1
  });
}

int32_t TriggerIMetadataObserverEvent::triggerOnReadyToSendMetadata(const char* data, uint64_t length,
                                                                    std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    FakeMetadata metadata;
    observer->onReadyToSendMetadata(*metadata, kVideoSourcePrimaryCamera);  // slot 2
  });
}

int32_t TriggerIMetadataObserverEvent::triggerOnMetadataReceived(const char* data, uint64_t length,
                                                                 std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    FakeMetadata metadata;
    observer->onMetadataReceived(*metadata);  // slot 3
  });
}

}  // namespace tevra::rtc

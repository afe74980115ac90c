/*
 * Fires a metadata observer's size query, send and receive callbacks by event name, with a fake
 * metadata record where one is needed. The shared table is filled from kEvents, and Call runs an
 * entry through callTrigger for the observer held by this object.
 */
#include "debug/rtc/event_triggers/trigger_imetadataobserver_event.h"

#include "debug/rtc/event_triggers/event_declarations.h"

namespace tevra::rtc {
namespace {

// Used by onReadyToSendMetadata alone: that callback gets the record and source type 0, while
// onMetadataReceived gets just the record.
constexpr field_kind::Fixed<int32_t> kVideoSourcePrimaryCamera{0};

// The observer's answers to the queries are not the trigger's result.
using Observer = IMetadataObserver;
constexpr auto kEvents = declarationList(
    KEST_EVENT(getMaxMetadataSize, 1)(),
    KEST_EVENT(onReadyToSendMetadata, 2)(record("metadata"), arg("source_type", kVideoSourcePrimaryCamera)),
    KEST_EVENT(onMetadataReceived, 3)(record("metadata")));

}  // namespace

TriggerIMetadataObserverEvent::TriggerIMetadataObserverEvent(IMetadataObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIMetadataObserverEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIMetadataObserverEvent::addEvents>(kDeclaredEventCount<kEvents>);
}

void TriggerIMetadataObserverEvent::addEvents(TriggerTable& events) {
  addDeclaredEvents<TriggerIMetadataObserverEvent, kEvents>(events);
}

int32_t TriggerIMetadataObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                            std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

}  // namespace tevra::rtc

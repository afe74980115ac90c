/*
 * Reports direct CDN streaming state changes and statistics to one handler. Its two events are
 * declared at compile time, put into a shared table once, and looked up by name in Call, which
 * runs the match on the object it was called on.
 */
#include "debug/rtc/event_triggers/trigger_idirectcdnstreamingeventhandler_event.h"

#include "debug/rtc/event_triggers/event_declarations.h"

namespace tevra::rtc {
namespace {

// These two stand in for `state` and `error` when a trigger's arguments do not name them:
// arguments that give only `state` leave `error` at 0.
constexpr field_kind::Fixed<int32_t> kStreamingStateIdle{0};
constexpr field_kind::Fixed<int32_t> kStreamingErrorNone{0};

using Observer = IDirectCdnStreamingEventHandler;
constexpr auto kEvents = declarationList(
    KEST_EVENT(onDirectCdnStreamingStateChanged, 1)(arg("state", kStreamingStateIdle),
                                                    arg("error", kStreamingErrorNone), arg("message", kText)),
    KEST_EVENT(onDirectCdnStreamingStats, 2)(record("stats")));

}  // namespace

TriggerIDirectCdnStreamingEventHandlerEvent::TriggerIDirectCdnStreamingEventHandlerEvent(
    IDirectCdnStreamingEventHandler* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIDirectCdnStreamingEventHandlerEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIDirectCdnStreamingEventHandlerEvent::addEvents>(
      kDeclaredEventCount<kEvents>);
}

void TriggerIDirectCdnStreamingEventHandlerEvent::addEvents(TriggerTable& events) {
  addDeclaredEvents<TriggerIDirectCdnStreamingEventHandlerEvent, kEvents>(events);
}

// `event` must be a non-null, terminated string, because it is turned into a string_view before
// the lookup.
int32_t TriggerIDirectCdnStreamingEventHandlerEvent::Call(const char* event, const char* data,
                                                          uint64_t length, std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

}  // namespace tevra::rtc

/*
 * Declares eleven events for the raw video frame observer, five that carry a frame and six queries
 * without arguments, and forwards calls for them. The constructor points each object at the table
 * built from that list, and Call passes table, object and data to callTrigger.
 */
#include "debug/rtc/event_triggers/trigger_ivideoframeobserver_event.h"

#include "debug/rtc/event_triggers/event_declarations.h"

namespace tevra::rtc {
namespace {

// Shared by the two rows that have a sourceType, onCaptureVideoFrame and onPreEncodeVideoFrame, so
// a change here alters both.
constexpr field_kind::Fixed<int32_t> kSourcePrimaryCamera{0};
// Follows kFakeSmallValue, so changing that constant also changes the id passed to
// onMediaPlayerVideoFrame.
constexpr field_kind::Fixed<int32_t> kFakeMediaPlayerId{kFakeSmallValue};

using Observer = media::IVideoFrameObserver;
// The queries take nothing; what they answer is discarded unread.
constexpr auto kEvents = declarationList(
    KEST_EVENT(onCaptureVideoFrame, 1)(arg("sourceType", kSourcePrimaryCamera), record("videoFrame")),
    KEST_EVENT(onPreEncodeVideoFrame, 2)(arg("sourceType", kSourcePrimaryCamera), record("videoFrame")),
    KEST_EVENT(onMediaPlayerVideoFrame, 3)(record("videoFrame"), arg("mediaPlayerId", kFakeMediaPlayerId)),
    KEST_EVENT(onRenderVideoFrame, 4)(arg("channelId", kText), arg("remoteUid", kTen), record("videoFrame")),
    KEST_EVENT(onTranscodedVideoFrame, 5)(record("videoFrame")), KEST_EVENT(getVideoFrameProcessMode, 6)(),
    KEST_EVENT(getVideoFormatPreference, 7)(), KEST_EVENT(getRotationApplied, 8)(),
    KEST_EVENT(getMirrorApplied, 9)(), KEST_EVENT(getObservedFramePosition, 10)(),
    KEST_EVENT(isExternal, 11)());

}  // namespace

TriggerIVideoFrameObserverEvent::TriggerIVideoFrameObserverEvent(media::IVideoFrameObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIVideoFrameObserverEvent::sharedTable() {
  // The count comes from the list: slots 1 to 11 give 11.
  return sharedTriggerTable<&TriggerIVideoFrameObserverEvent::addEvents>(kDeclaredEventCount<kEvents>);
}

void TriggerIVideoFrameObserverEvent::addEvents(TriggerTable& events) {
  addDeclaredEvents<TriggerIVideoFrameObserverEvent, kEvents>(events);
}

int32_t TriggerIVideoFrameObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                              std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

}  // namespace tevra::rtc

/*
 * Fires onFrame on a media player video frame observer when Call is given that event's name. The
 * sole declaration in kEvents supplies a fake frame record, and Call reaches it through the table
 * fetched by the constructor.
 */
#include "debug/rtc/event_triggers/trigger_imediaplayervideoframeobserver_event.h"

#include "debug/rtc/event_triggers/event_declarations.h"

namespace tevra::rtc {
namespace {

using Observer = media::IMediaPlayerVideoFrameObserver;
// The template argument selects the media player form of the frame record, so replacing it with a
// plain record("frame") would drop that choice.
constexpr auto kEvents =
    declarationList(KEST_EVENT(onFrame, 0)(record<VideoFrameForm::kMediaPlayer>("frame")));

}  // namespace

TriggerIMediaPlayerVideoFrameObserverEvent::TriggerIMediaPlayerVideoFrameObserverEvent(
    media::IMediaPlayerVideoFrameObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIMediaPlayerVideoFrameObserverEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIMediaPlayerVideoFrameObserverEvent::addEvents>(
      kDeclaredEventCount<kEvents>);
}

void TriggerIMediaPlayerVideoFrameObserverEvent::addEvents(TriggerTable& events) {
  addDeclaredEvents<TriggerIMediaPlayerVideoFrameObserverEvent, kEvents>(events);
}

int32_t TriggerIMediaPlayerVideoFrameObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                                         std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

}  // namespace tevra::rtc

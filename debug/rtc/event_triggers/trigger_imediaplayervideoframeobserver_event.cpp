#include "debug/rtc/event_triggers/trigger_imediaplayervideoframeobserver_event.h"

#include "debug/rtc/event_triggers/fake_arguments.h"

namespace tevra::rtc {
namespace {

constexpr std::size_t kEventCount = 1;

}  // namespace

TriggerIMediaPlayerVideoFrameObserverEvent::TriggerIMediaPlayerVideoFrameObserverEvent(
    media::IMediaPlayerVideoFrameObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIMediaPlayerVideoFrameObserverEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIMediaPlayerVideoFrameObserverEvent::addEvents>(kEventCount);
}

void TriggerIMediaPlayerVideoFrameObserverEvent::addEvents(TriggerTable& events) {
  using Self = TriggerIMediaPlayerVideoFrameObserverEvent;
  events.add("MediaPlayerVideoFrameObserver_onFrame", bindTrigger<&Self::triggerOnFrame>());
}

int32_t TriggerIMediaPlayerVideoFrameObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                                         std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

int32_t TriggerIMediaPlayerVideoFrameObserverEvent::triggerOnFrame(const char* data, uint64_t length,
                                                                   std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    FakeVideoFrame frame(VideoFrameForm::kMediaPlayer);
    observer->onFrame(*frame);  // slot 0
  });
}

}  // namespace tevra::rtc

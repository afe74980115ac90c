#include "debug/rtc/event_triggers/trigger_ivideoencodedframeobserver_event.h"

#include "debug/rtc/event_triggers/fake_arguments.h"
#include "debug/rtc/fake_values.h"

namespace tevra::rtc {
namespace {

constexpr std::size_t kEventCount = 1;

}  // namespace

TriggerIVideoEncodedFrameObserverEvent::TriggerIVideoEncodedFrameObserverEvent(
    media::IVideoEncodedFrameObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIVideoEncodedFrameObserverEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIVideoEncodedFrameObserverEvent::addEvents>(kEventCount);
}

void TriggerIVideoEncodedFrameObserverEvent::addEvents(TriggerTable& events) {
  using Self = TriggerIVideoEncodedFrameObserverEvent;
  events.add("VideoEncodedFrameObserver_onEncodedVideoFrameReceived",
             bindTrigger<&Self::triggerOnEncodedVideoFrameReceived>());
}

int32_t TriggerIVideoEncodedFrameObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                                     std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

int32_t TriggerIVideoEncodedFrameObserverEvent::triggerOnEncodedVideoFrameReceived(const char* data,
                                                                                   uint64_t length,
                                                                                   std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    ByteBuffer imageBuffer(kFakeBufferBytes);
    Fake<VideoEncodedFrameInfo> videoEncodedFrameInfo;
    observer->onEncodedVideoFrameReceived(static_cast<uint32_t>(kFakeValue), imageBuffer.get(),
                                          imageBuffer.size(),
                                          *videoEncodedFrameInfo);  // slot 0
  });
}

}  // namespace tevra::rtc

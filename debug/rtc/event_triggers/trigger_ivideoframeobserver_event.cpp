#include "debug/rtc/event_triggers/trigger_ivideoframeobserver_event.h"

#include "debug/rtc/event_triggers/fake_arguments.h"
#include "debug/rtc/fake_values.h"

namespace tevra::rtc {
namespace {

constexpr std::size_t kEventCount = 11;
constexpr int32_t kSourcePrimaryCamera = 0;
constexpr int32_t kFakeMediaPlayerId = kFakeSmallValue;

}  // namespace

TriggerIVideoFrameObserverEvent::TriggerIVideoFrameObserverEvent(media::IVideoFrameObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIVideoFrameObserverEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIVideoFrameObserverEvent::addEvents>(kEventCount);
}

void TriggerIVideoFrameObserverEvent::addEvents(TriggerTable& events) {
  using Self = TriggerIVideoFrameObserverEvent;
  events.add("VideoFrameObserver_onCaptureVideoFrame", bindTrigger<&Self::triggerOnCaptureVideoFrame>());
  events.add("VideoFrameObserver_onPreEncodeVideoFrame", bindTrigger<&Self::triggerOnPreEncodeVideoFrame>());
  events.add("VideoFrameObserver_onMediaPlayerVideoFrame",
             bindTrigger<&Self::triggerOnMediaPlayerVideoFrame>());
  events.add("VideoFrameObserver_onRenderVideoFrame", bindTrigger<&Self::triggerOnRenderVideoFrame>());
  events.add("VideoFrameObserver_onTranscodedVideoFrame",
             bindTrigger<&Self::triggerOnTranscodedVideoFrame>());
  events.add("VideoFrameObserver_getVideoFrameProcessMode",
             bindTrigger<&Self::triggerGetVideoFrameProcessMode>());
  events.add("VideoFrameObserver_getVideoFormatPreference",
             bindTrigger<&Self::triggerGetVideoFormatPreference>());
  events.add("VideoFrameObserver_getRotationApplied", bindTrigger<&Self::triggerGetRotationApplied>());
  events.add("VideoFrameObserver_getMirrorApplied", bindTrigger<&Self::triggerGetMirrorApplied>());
  events.add("VideoFrameObserver_getObservedFramePosition",
             bindTrigger<&Self::triggerGetObservedFramePosition>());
  events.add("VideoFrameObserver_isExternal", bindTrigger<&Self::triggerIsExternal>());
}

int32_t TriggerIVideoFrameObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                              std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

int32_t TriggerIVideoFrameObserverEvent::triggerOnCaptureVideoFrame(const char* data, uint64_t length,
                                                                    std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    FakeVideoFrame videoFrame;
    observer->onCaptureVideoFrame(kSourcePrimaryCamera, *videoFrame);  // slot 1
  });
}

int32_t TriggerIVideoFrameObserverEvent::triggerOnPreEncodeVideoFrame(const char* data, uint64_t length,
                                                                      std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    FakeVideoFrame videoFrame;
    observer->onPreEncodeVideoFrame(kSourcePrimaryCamera, *videoFrame);  // slot 2
  });
}

int32_t TriggerIVideoFrameObserverEvent::triggerOnMediaPlayerVideoFrame(const char* data, uint64_t length,
                                                                        std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    FakeVideoFrame videoFrame;
    observer->onMediaPlayerVideoFrame(*videoFrame, kFakeMediaPlayerId);  // slot 3
  });
}

int32_t TriggerIVideoFrameObserverEvent::triggerOnRenderVideoFrame(const char* data, uint64_t length,
                                                                   std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    FakeVideoFrame videoFrame;
    observer->onRenderVideoFrame(kFakeText, static_cast<uint32_t>(kFakeValue), *videoFrame);  // slot 4
  });
}

int32_t TriggerIVideoFrameObserverEvent::triggerOnTranscodedVideoFrame(const char* data, uint64_t length,
                                                                       std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    FakeVideoFrame videoFrame;
    observer->onTranscodedVideoFrame(*videoFrame);  // slot 5
  });
}

int32_t TriggerIVideoFrameObserverEvent::triggerGetVideoFrameProcessMode(const char* data, uint64_t length,
                                                                         std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->getVideoFrameProcessMode();  // slot 6
  });
}

int32_t TriggerIVideoFrameObserverEvent::triggerGetVideoFormatPreference(const char* data, uint64_t length,
                                                                         std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->getVideoFormatPreference();  // slot 7
  });
}

int32_t TriggerIVideoFrameObserverEvent::triggerGetRotationApplied(const char* data, uint64_t length,
                                                                   std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->getRotationApplied();  // slot 8
  });
}

int32_t TriggerIVideoFrameObserverEvent::triggerGetMirrorApplied(const char* data, uint64_t length,
                                                                 std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->getMirrorApplied();  // slot 9
  });
}

int32_t TriggerIVideoFrameObserverEvent::triggerGetObservedFramePosition(const char* data, uint64_t length,
                                                                         std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->getObservedFramePosition();  // slot 10
  });
}

int32_t TriggerIVideoFrameObserverEvent::triggerIsExternal(const char* data, uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->isExternal();  // slot 11
  });
}

}  // namespace tevra::rtc

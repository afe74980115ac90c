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
    : observer(observer), table(std::make_unique<TriggerTable>(kEventCount)) {
  buildTable();
}

void TriggerIVideoFrameObserverEvent::buildTable() {
  using Self = TriggerIVideoFrameObserverEvent;
  table->add("VideoFrameObserver_onCaptureVideoFrame", bindTrigger<&Self::triggerOnCaptureVideoFrame>(this));
  table->add("VideoFrameObserver_onPreEncodeVideoFrame",
             bindTrigger<&Self::triggerOnPreEncodeVideoFrame>(this));
  table->add("VideoFrameObserver_onMediaPlayerVideoFrame",
             bindTrigger<&Self::triggerOnMediaPlayerVideoFrame>(this));
  table->add("VideoFrameObserver_onRenderVideoFrame", bindTrigger<&Self::triggerOnRenderVideoFrame>(this));
  table->add("VideoFrameObserver_onTranscodedVideoFrame",
             bindTrigger<&Self::triggerOnTranscodedVideoFrame>(this));
  table->add("VideoFrameObserver_getVideoFrameProcessMode",
             bindTrigger<&Self::triggerGetVideoFrameProcessMode>(this));
  table->add("VideoFrameObserver_getVideoFormatPreference",
             bindTrigger<&Self::triggerGetVideoFormatPreference>(this));
  table->add("VideoFrameObserver_getRotationApplied", bindTrigger<&Self::triggerGetRotationApplied>(this));
  table->add("VideoFrameObserver_getMirrorApplied", bindTrigger<&Self::triggerGetMirrorApplied>(this));
  table->add("VideoFrameObserver_getObservedFramePosition",
             bindTrigger<&Self::triggerGetObservedFramePosition>(this));
  table->add("VideoFrameObserver_isExternal", bindTrigger<&Self::triggerIsExternal>(this));
}

int32_t TriggerIVideoFrameObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                              std::string& result) {
  return callTrigger(*table, KEST_LOG_SITE(), event, data, length, result);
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

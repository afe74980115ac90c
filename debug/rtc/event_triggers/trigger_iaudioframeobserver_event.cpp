#include "debug/rtc/event_triggers/trigger_iaudioframeobserver_event.h"

#include "debug/rtc/event_triggers/fake_arguments.h"
#include "debug/rtc/fake_values.h"

namespace tevra::rtc {
namespace {

constexpr std::size_t kEventCount = 11;

using FakeAudioFrame = Fake<media::AudioFrame>;

}  // namespace

TriggerIAudioFrameObserverEvent::TriggerIAudioFrameObserverEvent(media::IAudioFrameObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIAudioFrameObserverEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIAudioFrameObserverEvent::addEvents>(kEventCount);
}

void TriggerIAudioFrameObserverEvent::addEvents(TriggerTable& events) {
  using Self = TriggerIAudioFrameObserverEvent;
  events.add("AudioFrameObserver_onRecordAudioFrame", bindTrigger<&Self::triggerOnRecordAudioFrame>());
  events.add("AudioFrameObserver_onPlaybackAudioFrame", bindTrigger<&Self::triggerOnPlaybackAudioFrame>());
  events.add("AudioFrameObserver_onMixedAudioFrame", bindTrigger<&Self::triggerOnMixedAudioFrame>());
  events.add("AudioFrameObserver_onEarMonitoringAudioFrame",
             bindTrigger<&Self::triggerOnEarMonitoringAudioFrame>());
  events.add("AudioFrameObserver_onPlaybackAudioFrameBeforeMixing",
             bindTrigger<&Self::triggerOnPlaybackAudioFrameBeforeMixing>());
  events.add("AudioFrameObserver_getObservedAudioFramePosition",
             bindTrigger<&Self::triggerGetObservedAudioFramePosition>());
  events.add("AudioFrameObserver_getPlaybackAudioParams",
             bindTrigger<&Self::triggerGetPlaybackAudioParams>());
  events.add("AudioFrameObserver_getRecordAudioParams", bindTrigger<&Self::triggerGetRecordAudioParams>());
  events.add("AudioFrameObserver_getMixedAudioParams", bindTrigger<&Self::triggerGetMixedAudioParams>());
  events.add("AudioFrameObserver_getEarMonitoringAudioParams",
             bindTrigger<&Self::triggerGetEarMonitoringAudioParams>());
  events.add("AudioFrameObserver_onPlaybackAudioFrameBeforeMixing2",
             bindTrigger<&Self::triggerOnPlaybackAudioFrameBeforeMixing2>());
}

int32_t TriggerIAudioFrameObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                              std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

int32_t TriggerIAudioFrameObserverEvent::triggerOnRecordAudioFrame(const char* data, uint64_t length,
                                                                   std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    FakeAudioFrame audioFrame;
    observer->onRecordAudioFrame(kFakeText, *audioFrame);  // slot 1
  });
}

int32_t TriggerIAudioFrameObserverEvent::triggerOnPlaybackAudioFrame(const char* data, uint64_t length,
                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    FakeAudioFrame audioFrame;
    observer->onPlaybackAudioFrame(kFakeText, *audioFrame);  // slot 2
  });
}

int32_t TriggerIAudioFrameObserverEvent::triggerOnMixedAudioFrame(const char* data, uint64_t length,
                                                                  std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    FakeAudioFrame audioFrame;
    observer->onMixedAudioFrame(kFakeText, *audioFrame);  // slot 3
  });
}

int32_t TriggerIAudioFrameObserverEvent::triggerOnEarMonitoringAudioFrame(const char* data, uint64_t length,
                                                                          std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    FakeAudioFrame audioFrame;
    observer->onEarMonitoringAudioFrame(*audioFrame);  // slot 4
  });
}

int32_t TriggerIAudioFrameObserverEvent::triggerOnPlaybackAudioFrameBeforeMixing(const char* data,
                                                                                 uint64_t length,
                                                                                 std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    FakeAudioFrame audioFrame;
    observer->onPlaybackAudioFrameBeforeMixing(kFakeText, static_cast<uint32_t>(kFakeValue),
                                               *audioFrame);  // slot 11
  });
}

int32_t TriggerIAudioFrameObserverEvent::triggerGetObservedAudioFramePosition(const char* data,
                                                                              uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->getObservedAudioFramePosition();  // slot 6
  });
}

// The four parameter queries answer a record by value; it is discarded unread.
int32_t TriggerIAudioFrameObserverEvent::triggerGetPlaybackAudioParams(const char* data, uint64_t length,
                                                                       std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->getPlaybackAudioParams();  // slot 7
  });
}

int32_t TriggerIAudioFrameObserverEvent::triggerGetRecordAudioParams(const char* data, uint64_t length,
                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->getRecordAudioParams();  // slot 8
  });
}

int32_t TriggerIAudioFrameObserverEvent::triggerGetMixedAudioParams(const char* data, uint64_t length,
                                                                    std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->getMixedAudioParams();  // slot 9
  });
}

int32_t TriggerIAudioFrameObserverEvent::triggerGetEarMonitoringAudioParams(const char* data, uint64_t length,
                                                                            std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->getEarMonitoringAudioParams();  // slot 10
  });
}

int32_t TriggerIAudioFrameObserverEvent::triggerOnPlaybackAudioFrameBeforeMixing2(const char* data,
                                                                                  uint64_t length,
                                                                                  std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    FakeAudioFrame audioFrame;
    observer->onPlaybackAudioFrameBeforeMixing(kFakeText, kFakeText, *audioFrame);  // slot 5
  });
}

}  // namespace tevra::rtc

#include "debug/rtc/event_triggers/trigger_iaudioencodedframeobserver_event.h"

#include "debug/rtc/event_triggers/fake_arguments.h"
#include "debug/rtc/fake_values.h"

namespace tevra::rtc {
namespace {

constexpr std::size_t kEventCount = 3;

using FakeEncodedInfo = Fake<AudioEncodedFrameInfo>;

}  // namespace

TriggerIAudioEncodedFrameObserverEvent::TriggerIAudioEncodedFrameObserverEvent(
    media::IAudioEncodedFrameObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIAudioEncodedFrameObserverEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIAudioEncodedFrameObserverEvent::addEvents>(kEventCount);
}

void TriggerIAudioEncodedFrameObserverEvent::addEvents(TriggerTable& events) {
  using Self = TriggerIAudioEncodedFrameObserverEvent;
  events.add("AudioEncodedFrameObserver_onRecordAudioEncodedFrame",
             bindTrigger<&Self::triggerOnRecordAudioEncodedFrame>());
  events.add("AudioEncodedFrameObserver_onPlaybackAudioEncodedFrame",
             bindTrigger<&Self::triggerOnPlaybackAudioEncodedFrame>());
  events.add("AudioEncodedFrameObserver_onMixedAudioEncodedFrame",
             bindTrigger<&Self::triggerOnMixedAudioEncodedFrame>());
}

int32_t TriggerIAudioEncodedFrameObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                                     std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

int32_t TriggerIAudioEncodedFrameObserverEvent::triggerOnRecordAudioEncodedFrame(const char* data,
                                                                                 uint64_t length,
                                                                                 std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    ByteBuffer frameBuffer(kOneByte);
    FakeEncodedInfo audioEncodedFrameInfo;
    observer->onRecordAudioEncodedFrame(frameBuffer.get(), frameBuffer.size(),
                                        *audioEncodedFrameInfo);  // slot 0
  });
}

int32_t TriggerIAudioEncodedFrameObserverEvent::triggerOnPlaybackAudioEncodedFrame(const char* data,
                                                                                   uint64_t length,
                                                                                   std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    ByteBuffer frameBuffer(kOneByte);
    FakeEncodedInfo audioEncodedFrameInfo;
    observer->onPlaybackAudioEncodedFrame(frameBuffer.get(), frameBuffer.size(),
                                          *audioEncodedFrameInfo);  // slot 1
  });
}

// This event writes the record's values itself rather than through the record filler; only the nested
// flags go through theirs. The callback sees the same values as the other two events.
int32_t TriggerIAudioEncodedFrameObserverEvent::triggerOnMixedAudioEncodedFrame(const char* data,
                                                                                uint64_t length,
                                                                                std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    ByteBuffer frameBuffer(kOneByte);
    AudioEncodedFrameInfo audioEncodedFrameInfo;
    fillOne(audioEncodedFrameInfo.codec, audioEncodedFrameInfo.sampleRateHz,
            audioEncodedFrameInfo.samplesPerChannel, audioEncodedFrameInfo.channelCount);
    fill(audioEncodedFrameInfo.flags);
    fillTen(audioEncodedFrameInfo.captureTimeMs);
    observer->onMixedAudioEncodedFrame(frameBuffer.get(), frameBuffer.size(),
                                       audioEncodedFrameInfo);  // slot 2
  });
}

}  // namespace tevra::rtc

#include "debug/rtc/event_triggers/trigger_iaudiopcmframesink_event.h"

#include "debug/rtc/event_triggers/fake_arguments.h"

namespace tevra::rtc {
namespace {

constexpr std::size_t kEventCount = 1;

}  // namespace

TriggerIAudioPcmFrameSinkEvent::TriggerIAudioPcmFrameSinkEvent(media::IAudioPcmFrameSink* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIAudioPcmFrameSinkEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIAudioPcmFrameSinkEvent::addEvents>(kEventCount);
}

void TriggerIAudioPcmFrameSinkEvent::addEvents(TriggerTable& events) {
  using Self = TriggerIAudioPcmFrameSinkEvent;
  events.add("AudioPcmFrameSink_onFrame", bindTrigger<&Self::triggerOnFrame>());
}

int32_t TriggerIAudioPcmFrameSinkEvent::Call(const char* event, const char* data, uint64_t length,
                                             std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

int32_t TriggerIAudioPcmFrameSinkEvent::triggerOnFrame(const char* data, uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    FakePcmFrame frame;
    observer->onFrame(*frame);  // slot 0
  });
}

}  // namespace tevra::rtc

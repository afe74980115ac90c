#include "debug/rtc/event_triggers/trigger_iaudiospectrumobserver_event.h"

#include "debug/rtc/event_triggers/fake_arguments.h"

namespace tevra::rtc {
namespace {

constexpr std::size_t kEventCount = 2;

}  // namespace

TriggerIAudioSpectrumObserverEvent::TriggerIAudioSpectrumObserverEvent(
    media::IAudioSpectrumObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIAudioSpectrumObserverEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIAudioSpectrumObserverEvent::addEvents>(kEventCount);
}

void TriggerIAudioSpectrumObserverEvent::addEvents(TriggerTable& events) {
  using Self = TriggerIAudioSpectrumObserverEvent;
  events.add("AudioSpectrumObserver_onLocalAudioSpectrum", bindTrigger<&Self::triggerOnLocalAudioSpectrum>());
  events.add("AudioSpectrumObserver_onRemoteAudioSpectrum",
             bindTrigger<&Self::triggerOnRemoteAudioSpectrum>());
}

int32_t TriggerIAudioSpectrumObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                                 std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

int32_t TriggerIAudioSpectrumObserverEvent::triggerOnLocalAudioSpectrum(const char* data, uint64_t length,
                                                                        std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    FakeSpectrum spectrum;
    observer->onLocalAudioSpectrum(*spectrum);  // slot 1
  });
}

int32_t TriggerIAudioSpectrumObserverEvent::triggerOnRemoteAudioSpectrum(const char* data, uint64_t length,
                                                                         std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    FakeUserSpectrumArray spectrums;
    observer->onRemoteAudioSpectrum(spectrums.get(), static_cast<uint32_t>(spectrums.size()));  // slot 2
  });
}

}  // namespace tevra::rtc

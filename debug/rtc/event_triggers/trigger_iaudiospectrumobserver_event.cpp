/*
 * Fires audio spectrum callbacks on one observer: the local one takes a single record, the remote
 * one an array with its element count. The constructor fetches the table shared by the family, and
 * Call uses it to get from the event name to the callback.
 */
#include "debug/rtc/event_triggers/trigger_iaudiospectrumobserver_event.h"

#include "debug/rtc/event_triggers/event_declarations.h"

namespace tevra::rtc {
namespace {

using Observer = media::IAudioSpectrumObserver;
constexpr auto kEvents =
    declarationList(KEST_EVENT(onLocalAudioSpectrum, 1)(record("data")),
                    KEST_EVENT(onRemoteAudioSpectrum, 2)(array("spectrums", "spectrumNumber")));

}  // namespace

TriggerIAudioSpectrumObserverEvent::TriggerIAudioSpectrumObserverEvent(
    media::IAudioSpectrumObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIAudioSpectrumObserverEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIAudioSpectrumObserverEvent::addEvents>(kDeclaredEventCount<kEvents>);
}

// Runs while the static inside sharedTriggerTable is being initialised, so calling sharedTable
// from here would re-enter that initialisation, which is undefined behaviour.
void TriggerIAudioSpectrumObserverEvent::addEvents(TriggerTable& events) {
  addDeclaredEvents<TriggerIAudioSpectrumObserverEvent, kEvents>(events);
}

int32_t TriggerIAudioSpectrumObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                                 std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

}  // namespace tevra::rtc

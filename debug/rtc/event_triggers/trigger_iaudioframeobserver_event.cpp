/*
 * Runs audio frame callbacks and parameter queries on one observer, chosen by event name from a
 * table that is built once and shared by the family's objects. One callback has two overloads, so
 * each of its entries casts the member pointer to pick a form: one names the user by `uid`, the
 * other by `userId`. The second form is registered under a name ending in 2, because the table
 * keeps only the first entry of a name and would drop another one with the same name.
 */
#include "debug/rtc/event_triggers/trigger_iaudioframeobserver_event.h"

#include "debug/rtc/event_triggers/event_declarations.h"

namespace tevra::rtc {
namespace {

using Observer = media::IAudioFrameObserver;
// The callback of two forms: the user named by a numeric id, or by an account text.
using NumericUserForm = void (Observer::*)(const char*, uint32_t, media::AudioFrame&);
using TextUserForm = void (Observer::*)(const char*, const char*, media::AudioFrame&);

// The queries take nothing; what they answer is discarded unread.
constexpr auto kEvents = declarationList(
    KEST_EVENT(onRecordAudioFrame, 1)(arg("channelId", kText), record("audioFrame")),
    KEST_EVENT(onPlaybackAudioFrame, 2)(arg("channelId", kText), record("audioFrame")),
    KEST_EVENT(onMixedAudioFrame, 3)(arg("channelId", kText), record("audioFrame")),
    KEST_EVENT(onEarMonitoringAudioFrame, 4)(record("audioFrame")),
    KEST_EVENT_NAMED(onPlaybackAudioFrameBeforeMixing, onPlaybackAudioFrameBeforeMixing,
                     static_cast<NumericUserForm>(&Observer::onPlaybackAudioFrameBeforeMixing),
                     11)(arg("channelId", kText), arg("uid", kTen), record("audioFrame")),
    KEST_EVENT(getObservedAudioFramePosition, 6)(), KEST_EVENT(getPlaybackAudioParams, 7)(),
    KEST_EVENT(getRecordAudioParams, 8)(), KEST_EVENT(getMixedAudioParams, 9)(),
    KEST_EVENT(getEarMonitoringAudioParams, 10)(),
    KEST_EVENT_NAMED(onPlaybackAudioFrameBeforeMixing2, onPlaybackAudioFrameBeforeMixing,
                     static_cast<TextUserForm>(&Observer::onPlaybackAudioFrameBeforeMixing),
                     5)(arg("channelId", kText), arg("userId", kText), record("audioFrame")));

}  // namespace

TriggerIAudioFrameObserverEvent::TriggerIAudioFrameObserverEvent(media::IAudioFrameObserver* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIAudioFrameObserverEvent::sharedTable() {
  // Eleven entries ask for 11 * 2 = 22 slots, rounded up to 32, so the table is filled without
  // having to grow.
  return sharedTriggerTable<&TriggerIAudioFrameObserverEvent::addEvents>(kDeclaredEventCount<kEvents>);
}

void TriggerIAudioFrameObserverEvent::addEvents(TriggerTable& events) {
  addDeclaredEvents<TriggerIAudioFrameObserverEvent, kEvents>(events);
}

int32_t TriggerIAudioFrameObserverEvent::Call(const char* event, const char* data, uint64_t length,
                                              std::string& result) {
  // `result` stays as the caller had it, since the table runs a declared event without passing it
  // on.
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

}  // namespace tevra::rtc

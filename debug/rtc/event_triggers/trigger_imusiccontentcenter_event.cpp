#include "debug/rtc/event_triggers/trigger_imusiccontentcenter_event.h"

#include "debug/rtc/fake_values.h"
#include "debug/rtc/fakes/fake_music_chart_collection.h"
#include "debug/rtc/fakes/fake_music_collection.h"

namespace tevra::rtc {
namespace {

constexpr std::size_t kEventCount = 5;
constexpr int32_t kNoError = 0;
constexpr int32_t kPreloadPercent = 1;
constexpr int32_t kPreloadStatus = 0;

}  // namespace

TriggerIMusicContentCenterEventHandlerEvent::TriggerIMusicContentCenterEventHandlerEvent(
    IMusicContentCenterEventHandler* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIMusicContentCenterEventHandlerEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIMusicContentCenterEventHandlerEvent::addEvents>(kEventCount);
}

void TriggerIMusicContentCenterEventHandlerEvent::addEvents(TriggerTable& events) {
  using Self = TriggerIMusicContentCenterEventHandlerEvent;
  events.add("MusicContentCenterEventHandler_onMusicChartsResult",
             bindTrigger<&Self::triggerOnMusicChartsResult>());
  events.add("MusicContentCenterEventHandler_onMusicCollectionResult",
             bindTrigger<&Self::triggerOnMusicCollectionResult>());
  events.add("MusicContentCenterEventHandler_onLyricResult", bindTrigger<&Self::triggerOnLyricResult>());
  events.add("MusicContentCenterEventHandler_onSongSimpleInfoResult",
             bindTrigger<&Self::triggerOnSongSimpleInfoResult>());
  events.add("MusicContentCenterEventHandler_onPreLoadEvent", bindTrigger<&Self::triggerOnPreLoadEvent>());
}

int32_t TriggerIMusicContentCenterEventHandlerEvent::Call(const char* event, const char* data,
                                                          uint64_t length, std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

int32_t TriggerIMusicContentCenterEventHandlerEvent::triggerOnMusicChartsResult(const char* data,
                                                                                uint64_t length,
                                                                                std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    // The callback gets a copy of the trigger's own holder, and may keep one to use the collection later:
    // letting go of the holders never destroys the collection.
    const RefHolder<MusicChartCollection> held(FakeMusicChartCollection::create());
    observer->onMusicChartsResult(kFakeText, held, kNoError);  // slot 0
  });
}

int32_t TriggerIMusicContentCenterEventHandlerEvent::triggerOnMusicCollectionResult(const char* data,
                                                                                    uint64_t length,
                                                                                    std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    const RefHolder<MusicCollection> held(FakeMusicCollection::create());
    observer->onMusicCollectionResult(kFakeText, held, kNoError);  // slot 1
  });
}

int32_t TriggerIMusicContentCenterEventHandlerEvent::triggerOnLyricResult(const char* data, uint64_t length,
                                                                          std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onLyricResult(kFakeText, kFakeValue, kFakeText, kNoError);  // slot 2
  });
}

int32_t TriggerIMusicContentCenterEventHandlerEvent::triggerOnSongSimpleInfoResult(const char* data,
                                                                                   uint64_t length,
                                                                                   std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onSongSimpleInfoResult(kFakeText, kFakeValue, kFakeText, kNoError);  // slot 3
  });
}

int32_t TriggerIMusicContentCenterEventHandlerEvent::triggerOnPreLoadEvent(const char* data, uint64_t length,
                                                                           std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onPreLoadEvent(kFakeText, kFakeValue, kPreloadPercent, kFakeText, kPreloadStatus,
                             kNoError);  // slot 4
  });
}

}  // namespace tevra::rtc

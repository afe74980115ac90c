/*
 * Fires a music content center handler's callbacks by event name, with fake text, fixed numbers
 * and fake collections as results. Two small structs describe how the collection arguments are
 * made, and kEvents refers to them beside the plain arguments. The table filled from that list is
 * shared, so Call passes this along to tell callTrigger which object's handler to use.
 */
#include "debug/rtc/event_triggers/trigger_imusiccontentcenter_event.h"

#include "debug/rtc/event_triggers/event_declarations.h"
#include "debug/rtc/fakes/fake_music_chart_collection.h"
#include "debug/rtc/fakes/fake_music_collection.h"

namespace tevra::rtc {
namespace {

// Each event in kEvents declares this 0 as its errorCode, so a handler's branch for a nonzero code
// is not reached with these values.
constexpr field_kind::Fixed<int32_t> kNoError{0};
// onPreLoadEvent combines this 1 with status 0 and errorCode 0.
constexpr field_kind::Fixed<int32_t> kPreloadPercent{1};
constexpr field_kind::Fixed<int32_t> kPreloadStatus{0};

// The callback gets a copy of the trigger's own holder, and may keep one to use the collection later:
// letting go of the holders never destroys the collection.
struct ChartCollection {
  static constexpr char kType[] = "MusicChartCollection";
  // The holder is typed on MusicChartCollection and not on the fake, so the handler receives the
  // type its callback is declared with.
  static auto make() { return RefHolder<MusicChartCollection>(FakeMusicChartCollection::create()); }
};
// Has the same shape as ChartCollection, a kType name and a static make(), because made<> is given
// either struct in the list below.
struct Collection {
  static constexpr char kType[] = "MusicCollection";
  static auto make() { return RefHolder<MusicCollection>(FakeMusicCollection::create()); }
};

using Observer = IMusicContentCenterEventHandler;
constexpr auto kEvents = declarationList(
    KEST_EVENT(onMusicChartsResult, 0)(arg("requestId", kText), made<ChartCollection>("result"),
                                       arg("errorCode", kNoError)),
    KEST_EVENT(onMusicCollectionResult, 1)(arg("requestId", kText), made<Collection>("result"),
                                           arg("errorCode", kNoError)),
    KEST_EVENT(onLyricResult, 2)(arg("requestId", kText), arg("trackCode", kTen), arg("lyricUrl", kText),
                                 arg("errorCode", kNoError)),
    KEST_EVENT(onSongSimpleInfoResult, 3)(arg("requestId", kText), arg("trackCode", kTen),
                                          arg("simpleInfo", kText), arg("errorCode", kNoError)),
    KEST_EVENT(onPreLoadEvent, 4)(arg("requestId", kText), arg("trackCode", kTen),
                                  arg("percent", kPreloadPercent), arg("lyricUrl", kText),
                                  arg("status", kPreloadStatus), arg("errorCode", kNoError)));

}  // namespace

TriggerIMusicContentCenterEventHandlerEvent::TriggerIMusicContentCenterEventHandlerEvent(
    IMusicContentCenterEventHandler* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIMusicContentCenterEventHandlerEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIMusicContentCenterEventHandlerEvent::addEvents>(
      kDeclaredEventCount<kEvents>);
}

void TriggerIMusicContentCenterEventHandlerEvent::addEvents(TriggerTable& events) {
  addDeclaredEvents<TriggerIMusicContentCenterEventHandlerEvent, kEvents>(events);
}

int32_t TriggerIMusicContentCenterEventHandlerEvent::Call(const char* event, const char* data,
                                                          uint64_t length, std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

}  // namespace tevra::rtc

// The player, recorder, metadata, music and CDN families: every event fired through its trigger object
// over the stand-in's forwarder, with the forwarded JSON proving slot, values and widths at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "debug/rtc/event_triggers/trigger_idirectcdnstreamingeventhandler_event.h"
#include "debug/rtc/event_triggers/trigger_imediaplayercustomdataprovider_event.h"
#include "debug/rtc/event_triggers/trigger_imediaplayersourceobserver_event.h"
#include "debug/rtc/event_triggers/trigger_imediarecorderobserver_event.h"
#include "debug/rtc/event_triggers/trigger_imetadataobserver_event.h"
#include "debug/rtc/event_triggers/trigger_imusiccontentcenter_event.h"
#include "log_capture.h"
#include "vtable.h"
#include "wrapper/forwarders.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace tevra::rtc {
namespace {

using nlohmann::json;

// Each family once: how to fire its events over the stand-in's forwarder, and where its records come from.
struct Family {
  std::string_view prefix;
  std::string_view source;
  std::string_view className;
  int32_t (*fire)(const std::string& event, const std::string& data);
  std::set<std::string> (*events)();  // the table of a trigger object built over no observer
};

template <class Trigger, auto forwarder>
int32_t fireForwarded(const std::string& event, const std::string& data) {
  Trigger trigger(forwarder());
  std::string result;
  const int32_t code = trigger.Call(event.c_str(), data.data(), data.size(), result);
  EXPECT_TRUE(result.empty()) << "a trigger never writes its result text";
  return code;
}

template <class Trigger>
std::set<std::string> tableEvents() {
  const Trigger trigger(nullptr);
  const auto names = trigger.table->events();
  return {names.begin(), names.end()};
}

const Family kFamilies[] = {
    {"MediaPlayerSourceObserver_", "debug/rtc/event_triggers/trigger_imediaplayersourceobserver_event.cpp",
     "TriggerIMediaPlayerSourceObserverEvent",
     fireForwarded<TriggerIMediaPlayerSourceObserverEvent, tevra_wrapper::mediaPlayerSourceForwarder>,
     tableEvents<TriggerIMediaPlayerSourceObserverEvent>},
    {"MediaPlayerCustomDataProvider_",
     "debug/rtc/event_triggers/trigger_imediaplayercustomdataprovider_event.cpp",
     "TriggerIMediaPlayerCustomDataProviderEvent",
     fireForwarded<TriggerIMediaPlayerCustomDataProviderEvent, tevra_wrapper::customDataProviderForwarder>,
     tableEvents<TriggerIMediaPlayerCustomDataProviderEvent>},
    {"MediaRecorderObserver_", "debug/rtc/event_triggers/trigger_imediarecorderobserver_event.cpp",
     "TriggerIMediaRecorderObserverEvent",
     fireForwarded<TriggerIMediaRecorderObserverEvent, tevra_wrapper::mediaRecorderForwarder>,
     tableEvents<TriggerIMediaRecorderObserverEvent>},
    {"MetadataObserver_", "debug/rtc/event_triggers/trigger_imetadataobserver_event.cpp",
     "TriggerIMetadataObserverEvent",
     fireForwarded<TriggerIMetadataObserverEvent, tevra_wrapper::metadataForwarder>,
     tableEvents<TriggerIMetadataObserverEvent>},
    {"MusicContentCenterEventHandler_", "debug/rtc/event_triggers/trigger_imusiccontentcenter_event.cpp",
     "TriggerIMusicContentCenterEventHandlerEvent",
     fireForwarded<TriggerIMusicContentCenterEventHandlerEvent, tevra_wrapper::musicContentCenterForwarder>,
     tableEvents<TriggerIMusicContentCenterEventHandlerEvent>},
    {"DirectCdnStreamingEventHandler_",
     "debug/rtc/event_triggers/trigger_idirectcdnstreamingeventhandler_event.cpp",
     "TriggerIDirectCdnStreamingEventHandlerEvent",
     fireForwarded<TriggerIDirectCdnStreamingEventHandlerEvent, tevra_wrapper::directCdnStreamingForwarder>,
     tableEvents<TriggerIDirectCdnStreamingEventHandlerEvent>},
};

const Family& familyOf(const std::string& event) {
  for (const Family& family : kFamilies) {
    if (event.rfind(family.prefix, 0) == 0) return family;
  }
  throw std::invalid_argument("no family for " + event);
}

// "MetadataObserver_getMaxMetadataSize" is run by triggerGetMaxMetadataSize.
std::string triggerMethodOf(const std::string& event) {
  std::string callback = event.substr(event.find('_') + 1);
  callback[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(callback[0])));
  return "trigger" + callback;
}

json repeated(const json& element, int count) { return json(std::vector<json>(count, element)); }

// A collection as the forwarder reads it: every count 10, and each index handing out the same record.
json musicCollectionJson() {
  const json music = {{"trackCode", 10},
                      {"title", "10"},
                      {"artist", "10"},
                      {"coverImageUrl", "10"},
                      {"publishedOn", "10"},
                      {"lengthSeconds", 10},
                      {"category", 10},
                      {"pitchMode", 10},
                      {"lyricFormatCount", 10},
                      {"lyricFormats", repeated(10, 10)},
                      {"highlightCount", 10},
                      {"highlights", repeated({{"startMs", 10}, {"endMs", 10}}, 10)},
                      {"videoVariantCount", 10},
                      {"videoVariants", repeated({{"resolution", "10"}, {"bandwidth", "10"}}, 10)}};
  return {{"itemCount", 10},
          {"totalItems", 10},
          {"pageNumber", 10},
          {"pageSize", 10},
          {"items", repeated(music, 10)}};
}

json chartCollectionJson() {
  return {{"chartCount", 10}, {"charts", repeated({{"title", "10"}, {"chartId", 10}}, 10)}};
}

// The metadata buffer holds 10 bytes: "10", its terminator, then zeros.
const json kMetadata = json::parse(R"({"userId": 10, "streamId": 10, "byteCount": 10,
                                       "bytes": {"length": 10, "head": [49, 48, 0, 0, 0, 0, 0, 0]}})");

struct ForwardedRow {
  std::string event;
  json arguments;
};

std::vector<ForwardedRow> forwardedRows() {
  return {
      {"MediaPlayerSourceObserver_onPlayerSourceStateChanged", {{"state", 0}, {"reason", 0}}},
      {"MediaPlayerSourceObserver_onPositionChanged", {{"position_ms", 10}}},
      {"MediaPlayerSourceObserver_onPlayerEvent", {{"eventCode", 0}, {"elapsedTime", 10}, {"message", "10"}}},
      {"MediaPlayerSourceObserver_onMetaData", {{"data", {{"length", 1}, {"head", {10}}}}, {"length", 1}}},
      {"MediaPlayerSourceObserver_onPlayBufferUpdated", {{"playCachedBuffer", 10}}},
      {"MediaPlayerSourceObserver_onPreloadEvent", {{"src", "10"}, {"event", 0}}},
      {"MediaPlayerSourceObserver_onCompleted", json::object()},
      {"MediaPlayerSourceObserver_onTevraCDNTokenWillExpire", json::object()},
      {"MediaPlayerSourceObserver_onPlayerSrcInfoChanged",
       {{"from", {{"bitrateKbps", 1}, {"name", "10"}}}, {"to", {{"bitrateKbps", 1}, {"name", "10"}}}}},
      {"MediaPlayerSourceObserver_onPlayerInfoUpdated",
       {{"info",
         {{"playerId", "10"},
          {"deviceId", "10"},
          {"cacheStats", {{"fileCount", 10}, {"cacheBytes", 10}, {"hitCount", 10}}}}}}},
      {"MediaPlayerSourceObserver_onAudioVolumeIndication", {{"volume", 1}}},
      {"MediaPlayerCustomDataProvider_onReadData",
       {{"buffer", {{"length", 1}, {"head", {10}}}}, {"bufferSize", 1}}},
      {"MediaPlayerCustomDataProvider_onSeek", {{"offset", 10}, {"whence", 1}}},
      {"MediaRecorderObserver_onRecorderStateChanged",
       {{"channelId", "10"}, {"uid", 10}, {"state", -1}, {"error", 0}}},
      {"MediaRecorderObserver_onRecorderInfoUpdated",
       {{"channelId", "10"},
        {"uid", 10},
        {"info", {{"fileName", "10"}, {"durationMs", 10}, {"fileBytes", 10}}}}},
      {"MetadataObserver_getMaxMetadataSize", json::object()},
      {"MetadataObserver_onReadyToSendMetadata", {{"metadata", kMetadata}, {"source_type", 0}}},
      {"MetadataObserver_onMetadataReceived", {{"metadata", kMetadata}}},
      {"MusicContentCenterEventHandler_onMusicChartsResult",
       {{"requestId", "10"}, {"result", chartCollectionJson()}, {"errorCode", 0}}},
      {"MusicContentCenterEventHandler_onMusicCollectionResult",
       {{"requestId", "10"}, {"result", musicCollectionJson()}, {"errorCode", 0}}},
      {"MusicContentCenterEventHandler_onLyricResult",
       {{"requestId", "10"}, {"trackCode", 10}, {"lyricUrl", "10"}, {"errorCode", 0}}},
      {"MusicContentCenterEventHandler_onSongSimpleInfoResult",
       {{"requestId", "10"}, {"trackCode", 10}, {"simpleInfo", "10"}, {"errorCode", 0}}},
      {"MusicContentCenterEventHandler_onPreLoadEvent",
       {{"requestId", "10"},
        {"trackCode", 10},
        {"percent", 1},
        {"lyricUrl", "10"},
        {"status", 0},
        {"errorCode", 0}}},
      {"DirectCdnStreamingEventHandler_onDirectCdnStreamingStateChanged",
       {{"state", 0}, {"error", 0}, {"message", "10"}}},
      {"DirectCdnStreamingEventHandler_onDirectCdnStreamingStats",
       {{"stats",
         {{"videoWidth", 1}, {"videoHeight", 1}, {"frameRate", 1}, {"videoKbps", 1}, {"audioKbps", 1}}}}},
  };
}

struct Forwarded {
  std::string event;
  std::string arguments;
};

// Collects what the stand-in's forwarders emit while the fixture lives.
class PlayerEventsTest : public ::testing::Test {
 protected:
  void SetUp() override { TevraWrapperSetEventSink(&PlayerEventsTest::collect, &forwarded); }
  void TearDown() override { TevraWrapperSetEventSink(nullptr, nullptr); }

  static void collect(void* user, const char* event, const char* arguments) {
    static_cast<std::vector<Forwarded>*>(user)->push_back({event, arguments});
  }

  std::vector<Forwarded> forwarded;
  kest::test::LogCapture logs;
};

TEST_F(PlayerEventsTest, EveryEventForwardsItsFakeArguments) {
  for (const ForwardedRow& row : forwardedRows()) {
    // Other values under the callback's own key names, and JSON that is no object at all, change nothing.
    json otherValues = row.arguments;
    for (auto& item : otherValues.items()) item.value() = "other";
    for (const std::string& data : {std::string("{}"), std::string("[1, 2]"), otherValues.dump()}) {
      forwarded.clear();
      EXPECT_EQ(familyOf(row.event).fire(row.event, data), kTriggerDelivered) << row.event << " " << data;
      ASSERT_EQ(forwarded.size(), 1U) << row.event << " " << data;
      EXPECT_EQ(forwarded[0].event, row.event);
      EXPECT_EQ(json::parse(forwarded[0].arguments), row.arguments)
          << row.event << "\n got:      " << forwarded[0].arguments
          << "\n expected: " << row.arguments.dump();
    }
  }
  EXPECT_TRUE(logs.records().empty());
}

TEST_F(PlayerEventsTest, TheRowsCoverEveryFamilyTableExactly) {
  std::set<std::string> rows;
  for (const ForwardedRow& row : forwardedRows()) EXPECT_TRUE(rows.insert(row.event).second) << row.event;
  std::set<std::string> tables;
  for (const Family& family : kFamilies) {
    for (const std::string& event : family.events()) {
      EXPECT_EQ(event.rfind(family.prefix, 0), 0U) << event;
      tables.insert(event);
    }
  }
  EXPECT_EQ(rows, tables);
  EXPECT_EQ(tables.size(), 25U);
}

TEST_F(PlayerEventsTest, MalformedJsonFailsAtTheEventsOwnTriggerMethod) {
  for (const ForwardedRow& row : forwardedRows()) {
    const Family& family = familyOf(row.event);
    for (const std::string data : {"", "{", "{} {}", "[1, 2,]"}) {
      kest::test::LogCapture capture;
      forwarded.clear();
      EXPECT_EQ(family.fire(row.event, data), kTriggerFailed) << row.event << " " << data;
      EXPECT_TRUE(forwarded.empty()) << row.event << ": no callback on malformed JSON";
      const auto records = capture.records();
      ASSERT_EQ(records.size(), 1U) << row.event;
      EXPECT_EQ(records[0].level, spdlog::level::err);
      EXPECT_THAT(records[0].text, ::testing::StartsWith("exception: [json.exception.parse_error"));
      EXPECT_EQ(records[0].file, family.source);
      EXPECT_EQ(records[0].function,
                "tevra::rtc::" + std::string(family.className) + "::" + triggerMethodOf(row.event));
    }
  }
}

TEST_F(PlayerEventsTest, NamesWithTheFamilyPrefixButNotInTheTableAreNotHandled) {
  for (const Family& family : kFamilies) {
    const std::string prefix(family.prefix);
    // The table is consulted before the JSON text, so malformed JSON changes nothing here.
    for (const std::string& event : {prefix, prefix + "onUnknown", prefix + "OnCompleted", prefix + "x"}) {
      EXPECT_EQ(family.fire(event, "{}"), kTriggerNotHandled) << event;
      EXPECT_EQ(family.fire(event, "{"), kTriggerNotHandled) << event;
    }
  }
  EXPECT_TRUE(forwarded.empty());
  EXPECT_TRUE(logs.records().empty());
}

TEST(PlayerEventsSlotsTest, CallbacksSitInTheirSlots) {
  using kest::test::slotOf;
  constexpr std::ptrdiff_t kDestructorFirst = 0;
  constexpr std::ptrdiff_t kNoDestructor = -1;
  struct SlotRow {
    const char* callback;
    std::ptrdiff_t actual;
    std::ptrdiff_t expected;
  };
  const SlotRow rows[] = {
      {"onPlayerSourceStateChanged",
       slotOf(&IMediaPlayerSourceObserver::onPlayerSourceStateChanged, kDestructorFirst), 1},
      {"onPositionChanged", slotOf(&IMediaPlayerSourceObserver::onPositionChanged, kDestructorFirst), 2},
      {"onPlayerEvent", slotOf(&IMediaPlayerSourceObserver::onPlayerEvent, kDestructorFirst), 3},
      {"onMetaData", slotOf(&IMediaPlayerSourceObserver::onMetaData, kDestructorFirst), 4},
      {"onPlayBufferUpdated", slotOf(&IMediaPlayerSourceObserver::onPlayBufferUpdated, kDestructorFirst), 5},
      {"onPreloadEvent", slotOf(&IMediaPlayerSourceObserver::onPreloadEvent, kDestructorFirst), 6},
      {"onCompleted", slotOf(&IMediaPlayerSourceObserver::onCompleted, kDestructorFirst), 7},
      {"onTevraCDNTokenWillExpire",
       slotOf(&IMediaPlayerSourceObserver::onTevraCDNTokenWillExpire, kDestructorFirst), 8},
      {"onPlayerSrcInfoChanged",
       slotOf(&IMediaPlayerSourceObserver::onPlayerSrcInfoChanged, kDestructorFirst), 9},
      {"onPlayerInfoUpdated", slotOf(&IMediaPlayerSourceObserver::onPlayerInfoUpdated, kDestructorFirst), 10},
      {"onAudioVolumeIndication",
       slotOf(&IMediaPlayerSourceObserver::onAudioVolumeIndication, kDestructorFirst), 11},
      {"onReadData", slotOf(&IMediaPlayerCustomDataProvider::onReadData, kNoDestructor), 0},
      {"onSeek", slotOf(&IMediaPlayerCustomDataProvider::onSeek, kNoDestructor), 1},
      {"onRecorderStateChanged", slotOf(&IMediaRecorderObserver::onRecorderStateChanged, kNoDestructor), 0},
      {"onRecorderInfoUpdated", slotOf(&IMediaRecorderObserver::onRecorderInfoUpdated, kNoDestructor), 1},
      {"getMaxMetadataSize", slotOf(&IMetadataObserver::getMaxMetadataSize, kDestructorFirst), 1},
      {"onReadyToSendMetadata", slotOf(&IMetadataObserver::onReadyToSendMetadata, kDestructorFirst), 2},
      {"onMetadataReceived", slotOf(&IMetadataObserver::onMetadataReceived, kDestructorFirst), 3},
      {"onMusicChartsResult", slotOf(&IMusicContentCenterEventHandler::onMusicChartsResult, kNoDestructor),
       0},
      {"onMusicCollectionResult",
       slotOf(&IMusicContentCenterEventHandler::onMusicCollectionResult, kNoDestructor), 1},
      {"onLyricResult", slotOf(&IMusicContentCenterEventHandler::onLyricResult, kNoDestructor), 2},
      {"onSongSimpleInfoResult",
       slotOf(&IMusicContentCenterEventHandler::onSongSimpleInfoResult, kNoDestructor), 3},
      {"onPreLoadEvent", slotOf(&IMusicContentCenterEventHandler::onPreLoadEvent, kNoDestructor), 4},
      {"onDirectCdnStreamingStateChanged",
       slotOf(&IDirectCdnStreamingEventHandler::onDirectCdnStreamingStateChanged, kDestructorFirst), 1},
      {"onDirectCdnStreamingStats",
       slotOf(&IDirectCdnStreamingEventHandler::onDirectCdnStreamingStats, kDestructorFirst), 2},
  };
  for (const SlotRow& row : rows) EXPECT_EQ(row.actual, row.expected) << row.callback;
}

}  // namespace
}  // namespace tevra::rtc

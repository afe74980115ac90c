// The player, recorder, metadata, music and CDN families: every event fired through the export on an
// engine where the stand-in registered its forwarders, with the forwarded JSON proving slot, values and
// widths at once.
#include <gtest/gtest.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "debug/rtc/sdk/idirect_cdn_streaming_event_handler.h"
#include "debug/rtc/sdk/imedia_player_observers.h"
#include "debug/rtc/sdk/imedia_recorder_observer.h"
#include "debug/rtc/sdk/imetadata_observer.h"
#include "debug/rtc/sdk/imusic_content_center_event_handler.h"
#include "tests/event_triggers/forwarded_events.h"
#include "vtable.h"

namespace tevra::rtc {
namespace {

using nlohmann::json;

// The sum of the rows below: 11 for the player source observer, 2 for the data provider, 2 for the
// recorder, 3 for metadata, 5 for music and 2 for CDN streaming. Adding or removing a row means
// changing this number too.
constexpr std::size_t kEventCount = 25;

// Shared by the coverage test and the unknown-name test, so a family added here enters both. The
// underscore belongs to the prefix, because the unknown-name test appends to it directly, as in
// MetadataObserver_onUnknown.
const std::vector<std::string_view> kPrefixes = {
    "MediaPlayerSourceObserver_", "MediaPlayerCustomDataProvider_",  "MediaRecorderObserver_",
    "MetadataObserver_",          "MusicContentCenterEventHandler_", "DirectCdnStreamingEventHandler_"};

// repeated(10, 10) gives an array of ten tens. The parentheses around count and element pick the
// vector's count-and-value constructor; braces would make a list of two elements instead.
json repeated(const json& element, int count) { return json(std::vector<json>(count, element)); }

// A collection as the forwarder reads it: every count 10, and each index handing out the same record.
json musicCollectionJson() {
  // Each of the three counts stands beside an array built with the same length, so a count and its
  // repeated() call have to change together.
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
  // The one music record is copied ten times, which keeps itemCount equal to the length of items.
  return {{"itemCount", 10},
          {"totalItems", 10},
          {"pageNumber", 10},
          {"pageSize", 10},
          {"items", repeated(music, 10)}};
}

// Follows the same rule as the music collection: chartCount equals the number of chart records,
// here ten copies of one.
json chartCollectionJson() {
  return {{"chartCount", 10}, {"charts", repeated({{"title", "10"}, {"chartId", 10}}, 10)}};
}

// The metadata buffer holds 10 bytes: "10", its terminator, then zeros.
const json kMetadata = json::parse(R"({"userId": 10, "streamId": 10, "byteCount": 10,
                                       "bytes": {"length": 10, "head": [49, 48, 0, 0, 0, 0, 0, 0]}})");

// One event with the arguments expected in its forwarded JSON. The name does double duty: the test
// fires it and also expects it back as the forwarded event.
struct ForwardedRow {
  std::string event;
  json arguments;
};

// Builds the table afresh on each call, so callers never share rows. Buffers are expected as a
// length and leading bytes rather than in full: a one-byte buffer holding 10 is length 1 with head
// [10], while kMetadata states length 10 but lists eight bytes.
std::vector<ForwardedRow> forwardedRows() {
  // Events without arguments use json::object(), because an empty brace pair would initialise the
  // member to null, which does not compare equal to an empty object.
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

// Derives the names from the rows, so the coverage and malformed-JSON tests need no second list
// that could drift from the first.
std::vector<std::string> rowEvents() { return kest::test::eventsOf(forwardedRows()); }

using PlayerEventsTest = kest::test::ForwardedEventsTest;

TEST_F(PlayerEventsTest, EveryEventForwardsItsFakeArguments) {
  // The loop keeps the temporary vector alive until it ends, so the row references stay valid
  // throughout.
  for (const ForwardedRow& row : forwardedRows()) {
    // Other values under the callback's own key names, and JSON that is no object at all, change nothing.
    json otherValues = row.arguments;
    // Replaces the top-level values and keeps the keys: {"state":0,"reason":0} becomes
    // {"state":"other","reason":"other"}. For an event without arguments there is nothing to
    // replace, and the third input is again an empty object.
    for (auto& item : otherValues.items()) item.value() = "other";
    // A braced list in a range-for needs one element type, hence the explicit std::string around
    // the literals. With three inputs for each of 25 rows, the helper runs 75 times.
    for (const std::string& data : {std::string("{}"), std::string("[1, 2]"), otherValues.dump()}) {
      expectForwards(row.event, data, row.event, row.arguments);
    }
  }
  // Checked once after all the rows: an array or values of the wrong type must not leave a log
  // record behind, even though the event is still forwarded.
  EXPECT_TRUE(logs.records().empty());
}

TEST_F(PlayerEventsTest, TheRowsCoverEveryFamilyTableExactly) {
  expectTablesHoldExactly(kPrefixes, rowEvents());
  // Pins the number independently of the tables. If an event disappeared from its table and its
  // row together, the two lists would still agree, but this count would not.
  EXPECT_EQ(rowEvents().size(), kEventCount);
}

TEST_F(PlayerEventsTest, MalformedJsonFailsAtTheEventsOwnTriggerMethod) {
  // Four ways to fail parsing: no text at all, an object left open, a second value after the
  // first, and a trailing comma. The well-formed array [1, 2] is different: the first test expects
  // it to be accepted.
  expectMalformedJsonFails(rowEvents(), {"", "{", "{} {}", "[1, 2,]"});
}

TEST_F(PlayerEventsTest, NamesWithTheFamilyPrefixButNotInTheTableAreNotHandled) {
  std::vector<std::string> events;
  for (const std::string_view family : kPrefixes) {
    // A string_view cannot be joined to a literal with +, so the prefix is copied into a string
    // first.
    const std::string prefix(family);
    // Four names per family, 24 in all: the bare prefix, an unknown callback, a wrong capital and
    // a single letter. For the player source observer, OnCompleted differs from the real
    // onCompleted in case alone, so a lookup that ignored case would fail here.
    for (const std::string& event : {prefix, prefix + "onUnknown", prefix + "OnCompleted", prefix + "x"}) {
      events.push_back(event);
    }
  }
  expectNotHandled(events);
  // An unknown name is an ordinary outcome here and must not be logged.
  EXPECT_TRUE(logs.records().empty());
}

// Pins the position of each callback among the virtual methods of its interface. Code that calls
// by slot number would reach a different callback if methods were reordered or one were inserted
// ahead of others.
TEST(PlayerEventsSlotsTest, CallbacksSitInTheirSlots) {
  using kest::test::slotOf;
  // Handed to slotOf as the destructor's position. In the rows below, interfaces with the
  // destructor first number their callbacks from 1, and those without one from 0.
  constexpr std::ptrdiff_t kDestructorFirst = 0;
  constexpr std::ptrdiff_t kNoDestructor = -1;
  // The callback text is a label for the failure message; the comparison uses the two numbers.
  struct SlotRow {
    const char* callback;
    std::ptrdiff_t actual;
    std::ptrdiff_t expected;
  };
  // Rows are grouped by interface, and the expected numbers rise by one within each group, such as
  // 1 to 11 for the player source observer and 0 to 4 for the music handler. A new callback needs
  // its own row with the next number.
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
  // A failed EXPECT lets the loop go on, so one run reports each slot that moved, by callback
  // name.
  for (const SlotRow& row : rows) EXPECT_EQ(row.actual, row.expected) << row.callback;
}

}  // namespace
}  // namespace tevra::rtc

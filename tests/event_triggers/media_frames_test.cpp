// The eight media frame families: every event fired through the export on an engine where the stand-in
// registered its forwarders, with the forwarded JSON proving slot, values and widths at once; and the slots
// of the eight observer interfaces.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "debug/rtc/sdk/media_frame_observers.h"
#include "tests/event_triggers/forwarded_events.h"
#include "vtable.h"

namespace tevra::rtc {
namespace {

using nlohmann::json;

// Drives the event tests from one table of expected forwards: the JSON fragments below are built
// first, forwardedRows combines them into one row per event, and rowEvents reduces the rows to
// names for the coverage and malformed input tests. The slot test stands apart: it fires nothing
// and compares member function pointers with literal slot numbers, because callers reach these
// interfaces by position and a reordered declaration would still compile. A new event therefore
// needs a forward row, a higher count here, a slot row and, if its family is new, a prefix.
constexpr std::size_t kEventCount = 31;

// Each entry ends in the underscore that separates family from callback, so a prefix plus a
// callback name gives a full event name. The coverage test and the unknown name test both walk
// this list, so a family left out here escapes both.
const std::vector<std::string_view> kPrefixes = {
    "AudioFrameObserver_",        "VideoFrameObserver_",   "AudioEncodedFrameObserver_",
    "VideoEncodedFrameObserver_", "AudioPcmFrameSink_",    "MediaPlayerVideoFrameObserver_",
    "FaceInfoObserver_",          "AudioSpectrumObserver_"};

// Going through a vector makes the result an array whatever the element is. A braced list would
// not do: the library turns a list of pairs that begin with a string into an object.
json repeated(const json& element, int count) { return json(std::vector<json>(count, element)); }

// The form in which a byte buffer is expected in forwarded JSON: its full length, but only its
// leading bytes. In the rows below the head holds the first eight bytes at most, so a plane of 512
// bytes is paired with eight values, a buffer of 2 with two, and an empty one with an empty array.
json buffer(int length, const std::vector<int>& head) { return {{"length", length}, {"head", head}}; }

// The audio frame of every audio frame event. Its samples are the text "10": 1 sample of 1 channel, 2 bytes.
const json kAudioFrame = {{"kind", 0},          {"samplesPerChannel", 1}, {"bytesPerSample", 2},
                          {"channelCount", 1},  {"sampleRateHz", 1},      {"samples", buffer(2, {'1', '0'})},
                          {"renderTimeMs", 10}, {"avSyncKind", 1},        {"presentationMs", 10},
                          {"trackIndex", 0},    {"rtpTimestamp", 10}};

// The video frame of every raw video frame event: 32 x 16, planes of 512, 128 and 128 bytes; the one-byte
// metadata and alpha buffers hold 10, and so do the planes.
const json kVideoFrame = {{"pixelFormat", 0},
                          {"width", 32},
                          {"height", 16},
                          {"yStride", 32},
                          {"uStride", 16},
                          {"vStride", 16},
                          {"yPlane", buffer(512, std::vector<int>(8, 10))},
                          {"uPlane", buffer(128, std::vector<int>(8, 10))},
                          {"vPlane", buffer(128, std::vector<int>(8, 10))},
                          {"rotation", 1},
                          {"renderTimeMs", 10},
                          {"avSyncKind", 1},
                          {"metadataBytes", buffer(1, {10})},
                          {"metadataSize", 1},
                          {"contextLabel", "10"},
                          {"textureId", 1},
                          {"textureHandle", 0},
                          {"transform", repeated(10.0, 16)},
                          {"alphaPlane", buffer(1, {10})},
                          {"pixelBufferLabel", "10"},
                          {"extraInfoHandle", 0}};

// The media player's own frame: 1 x 1 and no strides, so its planes show no bytes; no texts.
const json kPlayerVideoFrame = {{"pixelFormat", 0},
                                {"width", 1},
                                {"height", 1},
                                {"yStride", 0},
                                {"uStride", 0},
                                {"vStride", 0},
                                {"yPlane", buffer(0, {})},
                                {"uPlane", buffer(0, {})},
                                {"vPlane", buffer(0, {})},
                                {"rotation", 0},
                                {"renderTimeMs", 0},
                                {"avSyncKind", 0},
                                {"metadataBytes", buffer(0, {})},
                                {"metadataSize", 0},
                                {"contextLabel", nullptr},
                                {"textureId", 0},
                                {"textureHandle", 0},
                                {"transform", repeated(0.0, 16)},
                                {"alphaPlane", buffer(1, {1})},
                                {"pixelBufferLabel", nullptr},
                                {"extraInfoHandle", 0}};

// Shared by the three encoded audio events, which expect identical arguments. The top-level length
// repeats the buffer's length because the callback takes it as a separate argument, so the two
// have to be changed together.
json audioEncoded() {
  return {{"frameBuffer", buffer(1, {10})},
          {"length", 1},
          {"audioEncodedFrameInfo",
           {{"codec", 1},
            {"sampleRateHz", 1},
            {"samplesPerChannel", 1},
            {"channelCount", 1},
            {"flags", {{"containsSpeech", true}, {"sendWhenSilent", true}}},
            {"captureTimeMs", 10}}}};
}

// Used alone by the local spectrum event and nested ten times in the remote one. The values are
// written as 10.0 to keep them floating point, so otherValues moves them by a half, while the
// integer valueCount moves by 7.
const json kSpectrum = {{"values", repeated(10.0, 10)}, {"valueCount", 10}};

// One expected forward. The rows serve as input as well: the forwarding test derives its
// misleading JSON from the arguments.
struct ForwardedRow {
  std::string event;
  // Keyed by the callback's parameter names. It has to be an object even when the callback takes
  // nothing, because the forwarding test adds a key to a changed copy of it.
  json arguments;
};

// Builds the table afresh on each call, so a test can't alter what another one sees. The two
// BeforeMixing rows differ in more than name: the plain event carries a numeric uid of 10, while
// the one ending in 2 carries the text userId "10". They stand for the two overloads that the slot
// test tells apart by cast.
std::vector<ForwardedRow> forwardedRows() {
  // An explicit empty object, since a default-constructed json is null. Null would become the text
  // "other" in otherValues, and adding a key to a text throws.
  const json none = json::object();
  return {
      {"AudioFrameObserver_onRecordAudioFrame", {{"channelId", "10"}, {"audioFrame", kAudioFrame}}},
      {"AudioFrameObserver_onPlaybackAudioFrame", {{"channelId", "10"}, {"audioFrame", kAudioFrame}}},
      {"AudioFrameObserver_onMixedAudioFrame", {{"channelId", "10"}, {"audioFrame", kAudioFrame}}},
      {"AudioFrameObserver_onEarMonitoringAudioFrame", {{"audioFrame", kAudioFrame}}},
      {"AudioFrameObserver_onPlaybackAudioFrameBeforeMixing",
       {{"channelId", "10"}, {"uid", 10}, {"audioFrame", kAudioFrame}}},
      {"AudioFrameObserver_getObservedAudioFramePosition", none},
      {"AudioFrameObserver_getPlaybackAudioParams", none},
      {"AudioFrameObserver_getRecordAudioParams", none},
      {"AudioFrameObserver_getMixedAudioParams", none},
      {"AudioFrameObserver_getEarMonitoringAudioParams", none},
      {"AudioFrameObserver_onPlaybackAudioFrameBeforeMixing2",
       {{"channelId", "10"}, {"userId", "10"}, {"audioFrame", kAudioFrame}}},
      {"VideoFrameObserver_onCaptureVideoFrame", {{"sourceType", 0}, {"videoFrame", kVideoFrame}}},
      {"VideoFrameObserver_onPreEncodeVideoFrame", {{"sourceType", 0}, {"videoFrame", kVideoFrame}}},
      {"VideoFrameObserver_onMediaPlayerVideoFrame", {{"videoFrame", kVideoFrame}, {"mediaPlayerId", 1}}},
      {"VideoFrameObserver_onRenderVideoFrame",
       {{"channelId", "10"}, {"remoteUid", 10}, {"videoFrame", kVideoFrame}}},
      {"VideoFrameObserver_onTranscodedVideoFrame", {{"videoFrame", kVideoFrame}}},
      {"VideoFrameObserver_getVideoFrameProcessMode", none},
      {"VideoFrameObserver_getVideoFormatPreference", none},
      {"VideoFrameObserver_getRotationApplied", none},
      {"VideoFrameObserver_getMirrorApplied", none},
      {"VideoFrameObserver_getObservedFramePosition", none},
      {"VideoFrameObserver_isExternal", none},
      {"AudioEncodedFrameObserver_onRecordAudioEncodedFrame", audioEncoded()},
      {"AudioEncodedFrameObserver_onPlaybackAudioEncodedFrame", audioEncoded()},
      {"AudioEncodedFrameObserver_onMixedAudioEncodedFrame", audioEncoded()},
      {"VideoEncodedFrameObserver_onEncodedVideoFrameReceived",
       {{"uid", 10},
        {"imageBuffer", buffer(10, std::vector<int>(8, 10))},
        {"length", 10},
        {"videoEncodedFrameInfo",
         {{"codec", 0},
          {"width", 1},
          {"height", 1},
          {"frameRate", 1},
          {"frameKind", 0},
          {"rotation", 0},
          {"trackId", 1},
          {"captureTimeMs", 10},
          {"decodeTimeMs", 10},
          {"userId", 10},
          {"streamKind", 0}}}}},
      // Every one of the frame's samples holds 10, those in use (10 of 10 channels) and the rest.
      {"AudioPcmFrameSink_onFrame",
       {{"frame",
         {{"captureTimeMs", 10},
          {"samplesPerChannel", 10},
          {"sampleRateHz", 1},
          {"channelCount", 10},
          {"bytesPerSample", 2},
          {"samples", repeated(10, static_cast<int>(media::kAudioPcmFrameSamples))}}}}},
      {"MediaPlayerVideoFrameObserver_onFrame", {{"frame", kPlayerVideoFrame}}},
      {"FaceInfoObserver_onFaceInfo", {{"outFaceInfo", "10"}}},
      {"AudioSpectrumObserver_onLocalAudioSpectrum", {{"data", kSpectrum}}},
      {"AudioSpectrumObserver_onRemoteAudioSpectrum",
       {{"spectrums", repeated({{"userId", 10}, {"spectrum", kSpectrum}}, 10)}, {"spectrumNumber", 10}}},
  };
}

// The same shape with every value changed: numbers moved, texts and nulls replaced, truth values flipped.
json otherValues(const json& value) {
  switch (value.type()) {
    case json::value_t::object:
    case json::value_t::array: {
      // Works on a copy and recurses into each element, so keys, nesting and array lengths survive
      // while the leaves change. An empty object or array comes back as it was.
      json changed = value;
      for (auto& item : changed.items()) item.value() = otherValues(item.value());
      return changed;
    }
    case json::value_t::boolean:
      return !value.get<bool>();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      // Signed and unsigned integers share this path and stay integers: 10 becomes 17 and 0
      // becomes 7. Keeping the type matters, because the changed JSON should look like believable
      // arguments and not be rejected for its shape.
      return value.get<int64_t>() + 7;
    case json::value_t::number_float:
      return value.get<double>() + 0.5;
    default:
      // Reached by texts and by null, so the null contextLabel of the player's frame turns into a
      // text.
      return "other";
  }
}

// Derives the names from the rows, so the list used for coverage and malformed input can't drift
// from the events whose arguments are checked.
std::vector<std::string> rowEvents() { return kest::test::eventsOf(forwardedRows()); }

using MediaFramesTest = kest::test::ForwardedEventsTest;

// Spectrum events reach the player's observer and then the engine's, both the stand-in's forwarder, so
// they are forwarded twice, each time with the row's arguments: one forward per observer reached.
TEST_F(MediaFramesTest, EveryEventForwardsItsFakeArguments) {
  for (const ForwardedRow& row : forwardedRows()) {
    // Other values under the callback's own key names, and JSON that is no object at all, change nothing.
    json changed = otherValues(row.arguments);
    // Assigned after the values are changed, so the array stays [1, 2]. For a callback without
    // parameters this is the only key, which gives {"extra":[1,2]}.
    changed["extra"] = {1, 2};
    // Four inputs for each of the 31 rows, 124 calls to the helper in all. The array and the bare
    // number with blanks around it are valid JSON, so they must pass the parse and then be
    // ignored, unlike the broken texts of the malformed test.
    for (const std::string& data :
         {std::string("{}"), std::string("[1, 2]"), std::string(" 0 "), changed.dump()}) {
      expectForwards(row.event, data, row.event, row.arguments);
    }
  }
  // Checked once after all rows, so a record logged by any of the calls above fails the test.
  EXPECT_TRUE(logs.records().empty());
}

TEST_F(MediaFramesTest, TheRowsCoverEveryFamilyTableExactly) {
  expectTablesHoldExactly(kPrefixes, rowEvents());
  // Comparing tables with rows can't notice an event that was dropped from both. The fixed count
  // closes that gap, and makes adding or removing an event a deliberate change.
  EXPECT_EQ(rowEvents().size(), kEventCount);
}

TEST_F(MediaFramesTest, MalformedJsonFailsAtTheEventsOwnTriggerMethod) {
  // The five texts break in different ways: nothing at all, an object left open, two documents in
  // a row, a trailing comma, and a key without a value. The last one uses a real parameter name,
  // so a familiar key doesn't rescue the input.
  expectMalformedJsonFails(rowEvents(), {"", "{", "{} {}", "[1, 2,]", "{\"channelId\": }"});
}

TEST_F(MediaFramesTest, NamesWithTheFamilyPrefixButNotInTheTableAreNotHandled) {
  std::vector<std::string> events;
  for (const std::string_view family : kPrefixes) {
    const std::string prefix(family);
    // Five near misses per family, 40 names in all. The bare prefix has no callback part, OnFrame
    // differs from a real name only in case, and onFrame2 and onPlaybackAudioFrameBeforeMixing3
    // extend or neighbour real names in some families. A lookup that ignored case or matched only
    // the beginning of a name would accept some of them.
    for (const std::string& event : {prefix, prefix + "onUnknown", prefix + "OnFrame", prefix + "onFrame2",
                                     prefix + "onPlaybackAudioFrameBeforeMixing3"}) {
      events.push_back(event);
    }
  }
  expectNotHandled(events);
  EXPECT_TRUE(logs.records().empty());
}

TEST(MediaFramesSlotsTest, CallbacksSitInTheirSlots) {
  using kest::test::slotOf;
  using media::AudioFrame;
  using media::IAudioFrameObserver;
  // Passed to slotOf for interfaces that begin with a virtual destructor. The destructor holds
  // slot 0, so the first callback is expected at 1.
  constexpr std::ptrdiff_t kDestructorFirst = 0;
  // Passed for interfaces without a virtual destructor, whose first callback is expected at slot
  // 0.
  constexpr std::ptrdiff_t kNoDestructor = -1;
  using TextUserForm = void (IAudioFrameObserver::*)(const char*, const char*, AudioFrame&);
  using NumericUserForm = void (IAudioFrameObserver::*)(const char*, uint32_t, AudioFrame&);
  // The label is there only for the failure message, so it can tell apart overloads and the two
  // callbacks named onFrame.
  struct SlotRow {
    const char* callback;
    std::ptrdiff_t actual;
    std::ptrdiff_t expected;
  };
  // The expected numbers are written out rather than counted, so moving a declaration fails here.
  // The overloaded callback needs a cast to choose which address is taken: the text form sits at
  // 5, among the other frame callbacks, and the numeric form at 11, after the getters. Numbering
  // restarts with each interface.
  const SlotRow rows[] = {
      {"onRecordAudioFrame", slotOf(&IAudioFrameObserver::onRecordAudioFrame, kDestructorFirst), 1},
      {"onPlaybackAudioFrame", slotOf(&IAudioFrameObserver::onPlaybackAudioFrame, kDestructorFirst), 2},
      {"onMixedAudioFrame", slotOf(&IAudioFrameObserver::onMixedAudioFrame, kDestructorFirst), 3},
      {"onEarMonitoringAudioFrame", slotOf(&IAudioFrameObserver::onEarMonitoringAudioFrame, kDestructorFirst),
       4},
      {"onPlaybackAudioFrameBeforeMixing (text user id)",
       slotOf(static_cast<TextUserForm>(&IAudioFrameObserver::onPlaybackAudioFrameBeforeMixing),
              kDestructorFirst),
       5},
      {"getObservedAudioFramePosition",
       slotOf(&IAudioFrameObserver::getObservedAudioFramePosition, kDestructorFirst), 6},
      {"getPlaybackAudioParams", slotOf(&IAudioFrameObserver::getPlaybackAudioParams, kDestructorFirst), 7},
      {"getRecordAudioParams", slotOf(&IAudioFrameObserver::getRecordAudioParams, kDestructorFirst), 8},
      {"getMixedAudioParams", slotOf(&IAudioFrameObserver::getMixedAudioParams, kDestructorFirst), 9},
      {"getEarMonitoringAudioParams",
       slotOf(&IAudioFrameObserver::getEarMonitoringAudioParams, kDestructorFirst), 10},
      {"onPlaybackAudioFrameBeforeMixing (numeric user id)",
       slotOf(static_cast<NumericUserForm>(&IAudioFrameObserver::onPlaybackAudioFrameBeforeMixing),
              kDestructorFirst),
       11},
      {"onCaptureVideoFrame", slotOf(&media::IVideoFrameObserver::onCaptureVideoFrame, kDestructorFirst), 1},
      {"onPreEncodeVideoFrame", slotOf(&media::IVideoFrameObserver::onPreEncodeVideoFrame, kDestructorFirst),
       2},
      {"onMediaPlayerVideoFrame",
       slotOf(&media::IVideoFrameObserver::onMediaPlayerVideoFrame, kDestructorFirst), 3},
      {"onRenderVideoFrame", slotOf(&media::IVideoFrameObserver::onRenderVideoFrame, kDestructorFirst), 4},
      {"onTranscodedVideoFrame",
       slotOf(&media::IVideoFrameObserver::onTranscodedVideoFrame, kDestructorFirst), 5},
      {"getVideoFrameProcessMode",
       slotOf(&media::IVideoFrameObserver::getVideoFrameProcessMode, kDestructorFirst), 6},
      {"getVideoFormatPreference",
       slotOf(&media::IVideoFrameObserver::getVideoFormatPreference, kDestructorFirst), 7},
      {"getRotationApplied", slotOf(&media::IVideoFrameObserver::getRotationApplied, kDestructorFirst), 8},
      {"getMirrorApplied", slotOf(&media::IVideoFrameObserver::getMirrorApplied, kDestructorFirst), 9},
      {"getObservedFramePosition",
       slotOf(&media::IVideoFrameObserver::getObservedFramePosition, kDestructorFirst), 10},
      {"isExternal", slotOf(&media::IVideoFrameObserver::isExternal, kDestructorFirst), 11},
      {"onRecordAudioEncodedFrame",
       slotOf(&media::IAudioEncodedFrameObserver::onRecordAudioEncodedFrame, kNoDestructor), 0},
      {"onPlaybackAudioEncodedFrame",
       slotOf(&media::IAudioEncodedFrameObserver::onPlaybackAudioEncodedFrame, kNoDestructor), 1},
      {"onMixedAudioEncodedFrame",
       slotOf(&media::IAudioEncodedFrameObserver::onMixedAudioEncodedFrame, kNoDestructor), 2},
      {"onEncodedVideoFrameReceived",
       slotOf(&media::IVideoEncodedFrameObserver::onEncodedVideoFrameReceived, kNoDestructor), 0},
      {"IAudioPcmFrameSink::onFrame", slotOf(&media::IAudioPcmFrameSink::onFrame, kNoDestructor), 0},
      {"IMediaPlayerVideoFrameObserver::onFrame",
       slotOf(&media::IMediaPlayerVideoFrameObserver::onFrame, kNoDestructor), 0},
      {"onFaceInfo", slotOf(&media::IFaceInfoObserver::onFaceInfo, kNoDestructor), 0},
      {"onLocalAudioSpectrum", slotOf(&media::IAudioSpectrumObserver::onLocalAudioSpectrum, kDestructorFirst),
       1},
      {"onRemoteAudioSpectrum",
       slotOf(&media::IAudioSpectrumObserver::onRemoteAudioSpectrum, kDestructorFirst), 2},
  };
  // Uses EXPECT rather than ASSERT, so one inserted callback shows every row it shifted and not
  // just the first.
  for (const SlotRow& row : rows) EXPECT_EQ(row.actual, row.expected) << row.callback;

  // Slot 0 is the destructor exactly where no callback sits there.
  EXPECT_TRUE(std::has_virtual_destructor_v<IAudioFrameObserver>);
  EXPECT_TRUE(std::has_virtual_destructor_v<media::IVideoFrameObserver>);
  EXPECT_TRUE(std::has_virtual_destructor_v<media::IAudioSpectrumObserver>);
  // Giving any of these five a virtual destructor ahead of its callbacks would push the first
  // callback from slot 0 to 1, and a caller going by position would then reach the wrong function.
  EXPECT_FALSE(std::has_virtual_destructor_v<media::IAudioEncodedFrameObserver>);
  EXPECT_FALSE(std::has_virtual_destructor_v<media::IVideoEncodedFrameObserver>);
  EXPECT_FALSE(std::has_virtual_destructor_v<media::IAudioPcmFrameSink>);
  EXPECT_FALSE(std::has_virtual_destructor_v<media::IMediaPlayerVideoFrameObserver>);
  EXPECT_FALSE(std::has_virtual_destructor_v<media::IFaceInfoObserver>);
}

}  // namespace
}  // namespace tevra::rtc

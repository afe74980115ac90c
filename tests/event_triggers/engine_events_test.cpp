// The engine event handler family: every event fired through the export on an engine where the stand-in
// registered its forwarders, with the forwarded JSON proving slot and values at once.
#include <gtest/gtest.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "tests/event_triggers/forwarded_events.h"

namespace tevra::rtc {
namespace {

using nlohmann::json;

constexpr std::size_t kEventCount = 96;

// Builds a JSON array holding `count` equal copies of `element`; onAudioVolumeIndication uses it
// for ten speakers. The parentheses around (count, element) select the vector's fill constructor,
// whereas braces would make a list of just those two values.
json repeated(const json& element, int count) { return json(std::vector<json>(count, element)); }

// The records as the forwarder reads them, written out from the fillers' tables.
const json kRtcStats = json::parse(R"({
  "sessionSeconds": 10, "sentBytes": 10, "receivedBytes": 10, "sentAudioBytes": 10, "sentVideoBytes": 10,
  "receivedAudioBytes": 10, "receivedVideoBytes": 10,
  "sendKbps": 10, "receiveKbps": 10, "receiveAudioKbps": 10, "sendAudioKbps": 10, "receiveVideoKbps": 10,
  "sendVideoKbps": 10, "lastMileDelayMs": 10, "participantCount": 10,
  "appCpuPercent": 10.0, "systemCpuPercent": 10.0, "gatewayRoundTripMs": 1,
  "appMemoryPercent": 10.0, "systemMemoryPercent": 10.0,
  "appMemoryKb": 1, "connectMs": 1, "firstAudioPacketMs": 1, "firstVideoPacketMs": 1,
  "firstVideoKeyFrameMs": 1, "packetsBeforeFirstKeyFrame": 1, "firstAudioBlockMs": 1, "firstVideoBlockMs": 1,
  "firstVideoFrameMs": 1, "firstAudioFrameMs": 1, "firstAudioDecodedMs": 1, "sendLossPercent": 1,
  "receiveLossPercent": 1})");

// This record and its neighbours are parsed while the program's globals are initialised.
// json::parse throws on bad syntax, so a typo in one of these literals ends the program before any
// test runs. forwardedRows() reads them only from inside test bodies, when all of them are ready.
const json kLocalAudioStats = json::parse(R"({
  "channelCount": 1, "sendSampleRateHz": 1, "sendKbps": 1, "internalCodec": 1, "sendLossPercent": 10,
  "earMonitorDelayMs": 1})");

// The numbers vary from field to field, so edit them one by one: concealedFrameCount, concealedMs
// and receivedPacketCount are 10 like userId, while the neighbouring frozenMs and activeMs are 1.
const json kRemoteAudioStats = json::parse(R"({
  "userId": 10, "quality": 1, "networkDelayMs": 1, "jitterBufferDelayMs": 1, "lossPercent": 1,
  "channelCount": 1, "receiveSampleRateHz": 1, "receiveKbps": 1, "frozenMs": 1, "frozenPercent": 1,
  "mosScore": 1, "concealedFrameCount": 10, "concealedMs": 10, "activeMs": 1, "publishedMs": 1,
  "experienceQuality": 1, "experienceReason": 1, "receivedPacketCount": 10})");

// Not every field here is 1 or 10. adaptationReason and codec are 0, captureBrightness is -1 and
// dualStream is a JSON boolean, so a uniform fill value across the record would not match.
const json kLocalVideoStats = json::parse(R"({
  "userId": 10, "sendKbps": 1, "sendFrameRate": 1, "captureFrameRate": 1, "captureWidth": 1,
  "captureHeight": 1, "adaptedFrameRate": 1, "adaptedWidth": 1, "adaptedHeight": 1, "encoderFrameRate": 1,
  "encodedWidth": 1, "encodedHeight": 1, "rendererFrameRate": 1, "targetKbps": 1, "targetFrameRate": 1,
  "adaptationReason": 0, "encodedKbps": 1, "encodedFrameCount": 1, "codec": 0, "sendLossPercent": 10,
  "captureBrightness": -1, "dualStream": true, "encoderAcceleration": 1})");

// Also mixed: userId and receivedPacketCount are 10, streamKind is 0 and the remaining fields are
// 1. Unlike the local record, it stands alone in its row, with no separate source argument beside
// it.
const json kRemoteVideoStats = json::parse(R"({
  "userId": 10, "networkDelayMs": 1, "endToEndDelayMs": 1, "width": 1, "height": 1, "receiveKbps": 1,
  "decoderFrameRate": 1, "rendererFrameRate": 1, "lossPercent": 1, "receiveFrameRate": 1, "streamKind": 0,
  "frozenMs": 1, "frozenPercent": 1, "enhancementKind": 1, "mosScore": 1, "activeMs": 1, "publishedMs": 1,
  "receivedPacketCount": 10})");

// The two directions are nested objects with the same three keys, and roundTripMs belongs to the
// outer record. Both directions hold equal values, so a change to one filler value has to be made
// in both places.
const json kLastmileProbeResult = json::parse(R"({
  "state": 1,
  "uplink": {"lossPercent": 10, "jitterMs": 10, "availableKbps": 10},
  "downlink": {"lossPercent": 10, "jitterMs": 10, "availableKbps": 10},
  "roundTripMs": 10})");

// The entry's userId is the string "10" here, not the number 10 used in the statistics records.
// entryCount has to agree with the length of entries: one element, count 1.
const json kDownlinkNetworkInfo = json::parse(R"({
  "bufferDelayThresholdMs": 1, "bufferLossThresholdPercent": 1, "bitrateCeilingBps": 1,
  "entries": [{"userId": "10", "streamKind": 0, "currentStreamKind": 0, "expectedBitrateBps": 1}],
  "entryCount": 1})");

// One record serves as both currentStats and averageStats in the onWlAccStats row, so an edit here
// changes the expectation for both arguments.
const json kWlAccStats = json::parse(R"({
  "delayReductionPercent": 10, "frozenReductionPercent": 10, "lossReductionPercent": 10})");

// Combines the kinds of value a record can carry: text as "10", whole numbers, a floating-point
// alpha and a boolean. It appears as the stream argument of onLocalVideoTranscoderError.
const json kTranscodingVideoStream = json::parse(R"({
  "sourceKind": 0, "remoteUserId": 10, "imageUrl": "10", "mediaPlayerId": 1, "x": 1, "y": 1, "width": 1,
  "height": 1, "layer": 1, "alpha": 10.0, "mirrored": true})");

// Every duration is 10, while the elapsed argument of callbacks such as onUserJoined is 1. The
// record is nested under tracingInfo, next to the uid and currentEvent of its row.
const json kRenderingTracingInfo = json::parse(R"({
  "elapsedMs": 10, "startToJoinMs": 10, "joinToJoinedMs": 10, "joinedToRemoteJoinedMs": 10,
  "remoteJoinedToViewSetMs": 10, "remoteJoinedToUnmutedMs": 10, "remoteJoinedToFirstPacketMs": 10})");

// Describes a single speaker; the row repeats it ten times to agree with speakerNumber 10.
// voiceDetected is the number 10 and not a boolean, and pitchHz is written as a floating-point
// number.
const json kVolumeInfo = json::parse(R"({"userId": 10, "volume": 10, "voiceDetected": 10, "pitchHz": 10.0})");

// The message buffer holds 10 bytes: "10", its terminator, then zeros.
const json kStreamMessage = json::parse(R"({"length": 10, "head": [49, 48, 0, 0, 0, 0, 0, 0]})");

// One expectation: firing `event` must forward `arguments` under that same name. It is an
// aggregate, so the rows below fill it by position, name first.
struct ForwardedRow {
  // The full name including the prefix. The main test passes it twice, once as the event to fire
  // and once as the event expected back.
  std::string event;
  // Null differs from an empty object. onCameraReady has {} and must be forwarded with no
  // arguments, while onFacePositionChanged has null and must not be forwarded at all.
  json arguments;  // null: the event invokes no callback
};

// Every event of the family, in table order.
std::vector<ForwardedRow> forwardedRows() {
  // Has to be json::object(), because a default-constructed json is null, and null in this table
  // means that no callback is invoked.
  const json none = json::object();
  // The json library turns a braced list into an object only when each element is a pair starting
  // with a string. That is why single arguments need double braces: {{"positionMs", 10}} is an
  // object, but {"positionMs", 10} alone would be a two-element array. The nested targetBitrateBps
  // value follows the same rule. A new event needs a row here and a higher kEventCount.
  return {
      {"RtcEngineEventHandler_eventHandlerType", none},
      {"RtcEngineEventHandler_onJoinChannelSuccess", {{"channel", "10"}, {"uid", 10}, {"elapsed", 1}}},
      {"RtcEngineEventHandler_onRejoinChannelSuccess", {{"channel", "10"}, {"uid", 10}, {"elapsed", 1}}},
      {"RtcEngineEventHandler_onProxyConnected",
       {{"channel", "10"}, {"uid", 10}, {"proxyType", 0}, {"localProxyIp", "10"}, {"elapsed", 1}}},
      {"RtcEngineEventHandler_onError", {{"err", 1}, {"msg", "10"}}},
      {"RtcEngineEventHandler_onAudioQuality", {{"uid", 10}, {"quality", 1}, {"delay", 10}, {"lost", 10}}},
      {"RtcEngineEventHandler_onLastmileProbeResult", {{"result", kLastmileProbeResult}}},
      {"RtcEngineEventHandler_onAudioVolumeIndication",
       {{"speakers", repeated(kVolumeInfo, 10)}, {"speakerNumber", 10}, {"totalVolume", 1}}},
      {"RtcEngineEventHandler_onLeaveChannel", {{"stats", kRtcStats}}},
      {"RtcEngineEventHandler_onRtcStats", {{"stats", kRtcStats}}},
      {"RtcEngineEventHandler_onAudioDeviceStateChanged",
       {{"deviceId", "10"}, {"deviceType", -1}, {"deviceState", 0}}},
      {"RtcEngineEventHandler_onAudioMixingPositionChanged", {{"positionMs", 10}}},
      {"RtcEngineEventHandler_onAudioMixingFinished", none},
      {"RtcEngineEventHandler_onAudioEffectFinished", {{"soundId", 1}}},
      {"RtcEngineEventHandler_onVideoDeviceStateChanged",
       {{"deviceId", "10"}, {"deviceType", -1}, {"deviceState", 0}}},
      {"RtcEngineEventHandler_onNetworkQuality", {{"uid", 10}, {"txQuality", 1}, {"rxQuality", 1}}},
      {"RtcEngineEventHandler_onIntraRequestReceived", none},
      {"RtcEngineEventHandler_onUplinkNetworkInfoUpdated", {{"info", {{"targetBitrateBps", 1}}}}},
      {"RtcEngineEventHandler_onDownlinkNetworkInfoUpdated", {{"info", kDownlinkNetworkInfo}}},
      {"RtcEngineEventHandler_onLastmileQuality", {{"quality", 1}}},
      {"RtcEngineEventHandler_onFirstLocalVideoFrame",
       {{"source", 0}, {"width", 1}, {"height", 1}, {"elapsed", 1}}},
      {"RtcEngineEventHandler_onFirstLocalVideoFramePublished", {{"source", 0}, {"elapsed", 1}}},
      {"RtcEngineEventHandler_onFirstRemoteVideoDecoded",
       {{"uid", 10}, {"width", 1}, {"height", 1}, {"elapsed", 1}}},
      {"RtcEngineEventHandler_onVideoSizeChanged",
       {{"sourceType", 0}, {"uid", 10}, {"width", 1}, {"height", 1}, {"rotation", 1}}},
      {"RtcEngineEventHandler_onLocalVideoStateChanged", {{"source", 0}, {"state", 0}, {"error", 0}}},
      {"RtcEngineEventHandler_onRemoteVideoStateChanged",
       {{"uid", 10}, {"state", 0}, {"reason", 0}, {"elapsed", 1}}},
      {"RtcEngineEventHandler_onFirstRemoteVideoFrame",
       {{"userId", 10}, {"width", 1}, {"height", 1}, {"elapsed", 1}}},
      {"RtcEngineEventHandler_onUserJoined", {{"uid", 10}, {"elapsed", 1}}},
      {"RtcEngineEventHandler_onUserOffline", {{"uid", 10}, {"reason", 0}}},
      {"RtcEngineEventHandler_onUserMuteAudio", {{"uid", 10}, {"muted", true}}},
      {"RtcEngineEventHandler_onUserMuteVideo", {{"userId", 10}, {"muted", true}}},
      {"RtcEngineEventHandler_onUserEnableVideo", {{"uid", 10}, {"enabled", true}}},
      {"RtcEngineEventHandler_onUserStateChanged", {{"uid", 10}, {"state", 1}}},
      {"RtcEngineEventHandler_onUserEnableLocalVideo", {{"uid", 10}, {"enabled", true}}},
      {"RtcEngineEventHandler_onLocalAudioStats", {{"stats", kLocalAudioStats}}},
      {"RtcEngineEventHandler_onRemoteAudioStats", {{"stats", kRemoteAudioStats}}},
      {"RtcEngineEventHandler_onLocalVideoStats", {{"source", 0}, {"stats", kLocalVideoStats}}},
      {"RtcEngineEventHandler_onRemoteVideoStats", {{"stats", kRemoteVideoStats}}},
      {"RtcEngineEventHandler_onCameraReady", none},
      {"RtcEngineEventHandler_onCameraFocusAreaChanged", {{"x", 1}, {"y", 1}, {"width", 1}, {"height", 1}}},
      {"RtcEngineEventHandler_onCameraExposureAreaChanged",
       {{"x", 1}, {"y", 1}, {"width", 1}, {"height", 1}}},
      {"RtcEngineEventHandler_onFacePositionChanged", nullptr},
      {"RtcEngineEventHandler_onVideoStopped", none},
      {"RtcEngineEventHandler_onAudioMixingStateChanged", {{"state", 710}, {"reason", 701}}},
      {"RtcEngineEventHandler_onRhythmPlayerStateChanged", {{"state", 810}, {"errorCode", 0}}},
      {"RtcEngineEventHandler_onConnectionLost", none},
      {"RtcEngineEventHandler_onConnectionInterrupted", none},
      {"RtcEngineEventHandler_onConnectionBanned", none},
      {"RtcEngineEventHandler_onStreamMessage",
       {{"userId", 10}, {"streamId", 1}, {"data", kStreamMessage}, {"length", 10}, {"sentTs", 1}}},
      {"RtcEngineEventHandler_onStreamMessageError",
       {{"userId", 10}, {"streamId", 1}, {"code", 1}, {"missed", 1}, {"cached", 1}}},
      {"RtcEngineEventHandler_onRequestToken", none},
      {"RtcEngineEventHandler_onTokenPrivilegeWillExpire", {{"token", "10"}}},
      {"RtcEngineEventHandler_onLicenseValidationFailure", {{"error", 1}}},
      {"RtcEngineEventHandler_onFirstLocalAudioFramePublished", {{"elapsed", 1}}},
      {"RtcEngineEventHandler_onFirstRemoteAudioFrame", {{"uid", 10}, {"elapsed", 1}}},
      {"RtcEngineEventHandler_onFirstRemoteAudioDecoded", {{"uid", 10}, {"elapsed", 1}}},
      {"RtcEngineEventHandler_onLocalAudioStateChanged", {{"state", 0}, {"error", 0}}},
      {"RtcEngineEventHandler_onRemoteAudioStateChanged",
       {{"uid", 10}, {"state", 0}, {"reason", 0}, {"elapsed", 1}}},
      {"RtcEngineEventHandler_onActiveSpeaker", {{"userId", 10}}},
      {"RtcEngineEventHandler_onContentInspectResult", {{"result", 1}}},
      {"RtcEngineEventHandler_onSnapshotTaken",
       {{"uid", 10}, {"filePath", "10"}, {"width", 1}, {"height", 1}, {"errCode", 1}}},
      {"RtcEngineEventHandler_onClientRoleChanged",
       {{"oldRole", 1}, {"newRole", 1}, {"newRoleOptions", {{"audienceLatency", 1}}}}},
      {"RtcEngineEventHandler_onClientRoleChangeFailed", {{"reason", 1}, {"currentRole", 1}}},
      {"RtcEngineEventHandler_onAudioDeviceVolumeChanged",
       {{"deviceType", -1}, {"volume", 1}, {"muted", true}}},
      {"RtcEngineEventHandler_onRtmpStreamingStateChanged", {{"url", "10"}, {"state", 0}, {"errCode", 0}}},
      {"RtcEngineEventHandler_onRtmpStreamingEvent", {{"url", "10"}, {"eventCode", 1}}},
      {"RtcEngineEventHandler_onTranscodingUpdated", none},
      {"RtcEngineEventHandler_onAudioRoutingChanged", {{"routing", 1}}},
      {"RtcEngineEventHandler_onAudioRoutingChanged2", {{"deviceType", 1}, {"routing", 1}}},
      {"RtcEngineEventHandler_onChannelMediaRelayStateChanged", {{"state", 1}, {"code", 1}}},
      {"RtcEngineEventHandler_onChannelMediaRelayEvent", {{"code", 1}}},
      {"RtcEngineEventHandler_onLocalPublishFallbackToAudioOnly", {{"isFallbackOrRecover", true}}},
      {"RtcEngineEventHandler_onRemoteSubscribeFallbackToAudioOnly",
       {{"uid", 10}, {"isFallbackOrRecover", true}}},
      {"RtcEngineEventHandler_onRemoteAudioTransportStats",
       {{"uid", 10}, {"delay", 10}, {"lost", 10}, {"rxKBitRate", 10}}},
      {"RtcEngineEventHandler_onRemoteVideoTransportStats",
       {{"uid", 10}, {"delay", 10}, {"lost", 10}, {"rxKBitRate", 10}}},
      {"RtcEngineEventHandler_onConnectionStateChanged", {{"state", 1}, {"reason", 0}}},
      {"RtcEngineEventHandler_onWlAccMessage", {{"reason", 0}, {"action", 0}, {"wlAccMsg", "10"}}},
      {"RtcEngineEventHandler_onWlAccStats", {{"currentStats", kWlAccStats}, {"averageStats", kWlAccStats}}},
      {"RtcEngineEventHandler_onNetworkTypeChanged", {{"type", -1}}},
      {"RtcEngineEventHandler_onEncryptionError", {{"errorType", 0}}},
      {"RtcEngineEventHandler_onPermissionError", {{"permissionType", 0}}},
      {"RtcEngineEventHandler_onPermissionGranted", nullptr},
      {"RtcEngineEventHandler_onLocalUserRegistered", {{"uid", 10}, {"userAccount", "10"}}},
      {"RtcEngineEventHandler_onUserInfoUpdated",
       {{"uid", 10}, {"info", {{"userId", 10}, {"account", "10"}}}}},
      {"RtcEngineEventHandler_onUploadLogResult", {{"requestId", "10"}, {"success", true}, {"reason", 0}}},
      {"RtcEngineEventHandler_onAudioSubscribeStateChanged",
       {{"channel", "10"}, {"uid", 10}, {"oldState", 0}, {"newState", 0}, {"elapseSinceLastState", 1}}},
      {"RtcEngineEventHandler_onVideoSubscribeStateChanged",
       {{"channel", "10"}, {"uid", 10}, {"oldState", 0}, {"newState", 0}, {"elapseSinceLastState", 1}}},
      {"RtcEngineEventHandler_onAudioPublishStateChanged",
       {{"channel", "10"}, {"oldState", 0}, {"newState", 0}, {"elapseSinceLastState", 1}}},
      {"RtcEngineEventHandler_onVideoPublishStateChanged",
       {{"source", 0}, {"channel", "10"}, {"oldState", 0}, {"newState", 0}, {"elapseSinceLastState", 1}}},
      {"RtcEngineEventHandler_onExtensionEvent",
       {{"provider", "10"}, {"extension", "10"}, {"key", "10"}, {"value", "10"}}},
      {"RtcEngineEventHandler_onExtensionStarted", {{"provider", "10"}, {"extension", "10"}}},
      {"RtcEngineEventHandler_onExtensionStopped", {{"provider", "10"}, {"extension", "10"}}},
      {"RtcEngineEventHandler_onExtensionError",
       {{"provider", "10"}, {"extension", "10"}, {"error", 1}, {"message", "10"}}},
      {"RtcEngineEventHandler_onUserAccountUpdated", {{"uid", 10}, {"userAccount", "10"}}},
      {"RtcEngineEventHandler_onLocalVideoTranscoderError",
       {{"stream", kTranscodingVideoStream}, {"error", 1}}},
      {"RtcEngineEventHandler_onVideoRenderingTracingResult",
       {{"uid", 10}, {"currentEvent", 0}, {"tracingInfo", kRenderingTracingInfo}}},
  };
}

// Takes the names from the rows themselves, so the table test and the malformed-input test cover
// the same events as the forwarding test, with no second list to maintain. The rows are rebuilt on
// each call.
std::vector<std::string> rowEvents() { return kest::test::eventsOf(forwardedRows()); }

using EngineEventsTest = kest::test::ForwardedEventsTest;

// Fires each event with four different valid JSON payloads and expects the same fixed arguments
// each time. The payload has to parse, but its content must not reach the callback.
TEST_F(EngineEventsTest, EveryEventForwardsItsFakeArguments) {
  for (const ForwardedRow& row : forwardedRows()) {
    // Other values under the callback's own key names, and JSON that is no object at all, change nothing.
    json otherValues = json::object();
    // A null row has no keys to copy, so its payload stays {} and repeats the first one in the
    // list below. The same happens for rows whose arguments are an empty object.
    if (row.arguments.is_object()) {
      // For onError this produces {"err":"other","msg":"other"}, yet the callback must still
      // receive err 1 and msg "10". Numbers, booleans and whole records are all replaced by a
      // string, so a value taken from the payload would differ in type or in content.
      for (const auto& item : row.arguments.items()) otherValues[item.key()] = "other";
    }
    // The literals are wrapped in std::string because dump() returns one, and the braced list can
    // only be deduced when its elements share a type. The spaces around null are legal JSON
    // whitespace, so that payload must be accepted.
    for (const std::string& data :
         {std::string("{}"), std::string("[1, 2]"), std::string(" null "), otherValues.dump()}) {
      // A null row: the handler has no such callback, so nothing is forwarded.
      expectForwards(row.event, data, row.event, row.arguments);
    }
  }
  // Checked once after all 96 x 4 = 384 expectations, so valid payloads must leave no log record
  // behind, even for the two events that forward nothing.
  EXPECT_TRUE(logs.records().empty());
}

// Compares in both directions: a table entry without a row fails, and so does a row without a
// table entry. The underscore ending the prefix matters, because it keeps names starting with
// RtcEngineEventHandlerEx_ out of the comparison.
TEST_F(EngineEventsTest, TheTableHoldsExactlyTheRowsEvents) {
  const std::vector<std::string> events = rowEvents();
  expectTablesHoldExactly({"RtcEngineEventHandler_"}, events);
  // The set drops duplicates, so a row pasted twice in place of another leaves 95 distinct names
  // and fails the count below.
  const std::set<std::string> rows(events.begin(), events.end());
  // The literal count is independent of the rows, so removing an event from both the table and the
  // rows still fails here until kEventCount is changed as well.
  EXPECT_EQ(rows.size(), kEventCount);
  // These two events forward nothing when fired, so their presence is asserted by name rather than
  // left to the count.
  EXPECT_EQ(rows.count("RtcEngineEventHandler_onFacePositionChanged"), 1U);
  EXPECT_EQ(rows.count("RtcEngineEventHandler_onPermissionGranted"), 1U);
}

TEST_F(EngineEventsTest, MalformedJsonFailsAtTheEventsOwnTriggerMethod) {
  // JSON text must be exactly one complete value. The inputs are empty text, an unclosed object,
  // two objects in a row, a trailing comma and text after a valid object. The last shows that a
  // good beginning is not enough. rowEvents() includes the two events without a callback, so they
  // too must reject bad input.
  expectMalformedJsonFails(rowEvents(), {"", "{", "{} {}", "[1, 2,]", "{\"uid\": 10} x"});
}

TEST_F(EngineEventsTest, NamesWithThePrefixButNotInTheTableAreNotHandled) {
  // Lookup has to match the whole name, including case. The list tries the bare prefix, a
  // lower-case j, a capital O and a trailing space. It also tries digits added to real names:
  // onAudioRoutingChanged and onAudioRoutingChanged2 exist, but the form ending in 1 does not.
  expectNotHandled(
      {"RtcEngineEventHandler_", "RtcEngineEventHandler_onjoinChannelSuccess",
       "RtcEngineEventHandler_OnJoinChannelSuccess", "RtcEngineEventHandler_onJoinChannelSuccess ",
       "RtcEngineEventHandler_onAudioRoutingChanged1", "RtcEngineEventHandler_onPermissionGranted2"});
  // An unknown name is reported through the result alone and must not add a log record.
  EXPECT_TRUE(logs.records().empty());
}

// A connection-scoped name is no unknown name of this family: it goes to the connection-scoped family,
// whose table it is in, and this family's table (checked above) does not hold it.
TEST_F(EngineEventsTest, ConnectionScopedNamesGoToTheirOwnFamily) {
  const kest::test::Fired fired = fire("RtcEngineEventHandlerEx_onJoinChannelSuccess", "{}");
  EXPECT_EQ(fired.code, kTriggerDelivered);
  // Stops the test when nothing was forwarded, since the next line reads element 0. The exact size
  // also rules out a second delivery under another name.
  ASSERT_EQ(fired.forwarded.size(), 1U);
  EXPECT_EQ(fired.forwarded[0].event, "RtcEngineEventHandlerEx_onJoinChannelSuccess");
}

// Uses three events whose arguments hold an array or a buffer: ten speakers, a list of entries and
// the message bytes. A second firing must not see anything altered or used up by the first.
TEST_F(EngineEventsTest, RepeatedTriggersDeliverEqualArguments) {
  for (const char* event :
       {"RtcEngineEventHandler_onAudioVolumeIndication", "RtcEngineEventHandler_onDownlinkNetworkInfoUpdated",
        "RtcEngineEventHandler_onStreamMessage"}) {
    // Both results are kept before anything is compared, so the second firing happens with no
    // check in between.
    const kest::test::Fired first = fire(event, "{}");
    const kest::test::Fired second = fire(event, "{}");
    EXPECT_EQ(first.code, kTriggerDelivered);
    EXPECT_EQ(second.code, kTriggerDelivered);
    ASSERT_EQ(first.forwarded.size(), 1U) << event;
    ASSERT_EQ(second.forwarded.size(), 1U) << event;
    // Compares the two deliveries with each other; the expected values themselves are covered by
    // the row test.
    EXPECT_EQ(first.forwarded[0].arguments, second.forwarded[0].arguments) << event;
  }
}

}  // namespace
}  // namespace tevra::rtc

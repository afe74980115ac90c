// The connection-scoped engine events: every event fired through the export on an engine where the
// stand-in registered its forwarders, with the forwarded JSON proving slot, values and widths at once; the
// table, the failures and the observer record that every trigger object of the family writes.
#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <new>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "debug/rtc/event_triggers/trigger_irtcengineeventhandlerex_event.h"
#include "log_capture.h"
#include "tests/event_triggers/forwarded_events.h"
#include "wrapper/forwarders.h"

namespace tevra::rtc {
namespace {

using nlohmann::json;
using Trigger = TriggerIRtcEngineEventHandlerExEvent;

// Checked against both the rows written out below and the table size that TableAtRecordSink reads,
// so an event added to the family needs a new row and a new count here.
constexpr std::size_t kEventCount = 53;
constexpr char kPrefix[] = "RtcEngineEventHandlerEx_";
// Compared as an exact string with the file that the observer record carries, so moving or
// renaming the trigger's source means changing this too.
constexpr char kSourceFile[] = "debug/rtc/event_triggers/trigger_irtcengineeventhandlerex_event.cpp";
constexpr char kClassName[] = "tevra::rtc::TriggerIRtcEngineEventHandlerExEvent";

// An object whose every named field holds `value`.
json sameValue(std::initializer_list<const char*> fields, const json& value) {
  // Starting from an explicit object makes an empty field list give {} rather than JSON null,
  // which merged() could not take.
  json object = json::object();
  for (const char* field : fields) object[field] = value;
  return object;
}

// Folds the parts from left to right with update(), so a later part would win over an earlier one
// on a shared key. Each part must itself be an object, because update() throws on null or an
// array.
json merged(std::initializer_list<json> parts) {
  json object = json::object();
  for (const json& part : parts) object.update(part);
  return object;
}

const json kConnection = {{"channelName", "10"}, {"localUserId", 10}};

// The fields are grouped by the value they hold, not in the record's order, which is harmless
// because nlohmann's default object sorts its keys. The groups hold 15, 4 and 14 names, together
// the 33 fields that rowsOf(const RtcStats&) lists in fake_arguments_test.cpp.
json rtcStatsJson() {
  return merged(
      {sameValue(
           {"sessionSeconds", "sentBytes", "receivedBytes", "sentAudioBytes", "sentVideoBytes",
            "receivedAudioBytes", "receivedVideoBytes", "sendKbps", "receiveKbps", "receiveAudioKbps",
            "sendAudioKbps", "receiveVideoKbps", "sendVideoKbps", "lastMileDelayMs", "participantCount"},
           10),
       sameValue({"appCpuPercent", "systemCpuPercent", "appMemoryPercent", "systemMemoryPercent"}, 10.0),
       sameValue({"gatewayRoundTripMs", "appMemoryKb", "connectMs", "firstAudioPacketMs",
                  "firstVideoPacketMs", "firstVideoKeyFrameMs", "packetsBeforeFirstKeyFrame",
                  "firstAudioBlockMs", "firstVideoBlockMs", "firstVideoFrameMs", "firstAudioFrameMs",
                  "firstAudioDecodedMs", "sendLossPercent", "receiveLossPercent"},
                 1)});
}

// sendLossPercent stands apart because it is the one field of the record that holds 10. It is also
// the only 2-byte field among 4-byte ones, as kRecordCases in fake_arguments_test.cpp shows, so a
// slot of the wrong width would tend to show up here.
json localAudioStatsJson() {
  return merged(
      {sameValue({"channelCount", "sendSampleRateHz", "sendKbps", "internalCodec", "earMonitorDelayMs"}, 1),
       {{"sendLossPercent", 10}}});
}

json remoteAudioStatsJson() {
  return merged({sameValue({"userId", "concealedFrameCount", "concealedMs", "receivedPacketCount"}, 10),
                 sameValue({"quality", "networkDelayMs", "jitterBufferDelayMs", "lossPercent", "channelCount",
                            "receiveSampleRateHz", "receiveKbps", "frozenMs", "frozenPercent", "mosScore",
                            "activeMs", "publishedMs", "experienceQuality", "experienceReason"},
                           1)});
}

// captureBrightness is the one negative value of the record and so checks the sign on the way
// through: -1 read as an unsigned 32-bit number would arrive as 4294967295 and not match.
json localVideoStatsJson() {
  return merged({sameValue({"userId", "sendLossPercent"}, 10),
                 sameValue({"sendKbps", "sendFrameRate", "captureFrameRate", "captureWidth", "captureHeight",
                            "adaptedFrameRate", "adaptedWidth", "adaptedHeight", "encoderFrameRate",
                            "encodedWidth", "encodedHeight", "rendererFrameRate", "targetKbps",
                            "targetFrameRate", "encodedKbps", "encodedFrameCount", "encoderAcceleration"},
                           1),
                 sameValue({"adaptationReason", "codec"}, 0),
                 {{"captureBrightness", -1}, {"dualStream", true}}});
}

json remoteVideoStatsJson() {
  return merged(
      {sameValue({"userId", "receivedPacketCount"}, 10),
       sameValue({"networkDelayMs", "endToEndDelayMs", "width", "height", "receiveKbps", "decoderFrameRate",
                  "rendererFrameRate", "lossPercent", "receiveFrameRate", "frozenMs", "frozenPercent",
                  "enhancementKind", "mosScore", "activeMs", "publishedMs"},
                 1),
       {{"streamKind", 0}}});
}

json speakersJson() {
  const json speaker = {{"userId", 10}, {"volume", 10}, {"voiceDetected", 10}, {"pitchHz", 10.0}};
  // Ten equal speakers, in step with the speakerNumber of 10 in the onAudioVolumeIndication row.
  // The vector needs parentheses: with braces it would hold two elements, the number 10 and one
  // speaker.
  return json(std::vector<json>(10, speaker));
}

const json kWlAccStats =
    sameValue({"delayReductionPercent", "frozenReductionPercent", "lossReductionPercent"}, 10);

const json kTracingInfo =
    sameValue({"elapsedMs", "startToJoinMs", "joinToJoinedMs", "joinedToRemoteJoinedMs",
               "remoteJoinedToViewSetMs", "remoteJoinedToUnmutedMs", "remoteJoinedToFirstPacketMs"},
              10);

// One event and the JSON its callback must forward. An event without arguments of its own needs
// json::object() here, because {} would make a null that merged() cannot fold in.
struct ForwardedRow {
  std::string event;  // without the prefix
  json arguments;     // besides the connection, which every row but the query carries
};

// In the family's table order.
std::vector<ForwardedRow> forwardedRows() {
  // Each row is fired under the prefixed name and compared after expectedArguments() has added the
  // connection. For example, onUserOffline is fired as RtcEngineEventHandlerEx_onUserOffline and
  // must forward {"connection": {"channelName": "10", "localUserId": 10}, "remoteUid": 10,
  // "reason": 0}.
  return {
      {"eventHandlerType", json::object()},
      {"onJoinChannelSuccess", {{"elapsed", 1}}},
      {"onRejoinChannelSuccess", {{"elapsed", 1}}},
      {"onAudioQuality", {{"remoteUid", 10}, {"quality", 1}, {"delay", 10}, {"lost", 10}}},
      {"onAudioVolumeIndication", {{"speakers", speakersJson()}, {"speakerNumber", 10}, {"totalVolume", 1}}},
      {"onLeaveChannel", {{"stats", rtcStatsJson()}}},
      {"onRtcStats", {{"stats", rtcStatsJson()}}},
      {"onNetworkQuality", {{"remoteUid", 10}, {"txQuality", 1}, {"rxQuality", 1}}},
      {"onIntraRequestReceived", json::object()},
      {"onFirstLocalVideoFramePublished", {{"elapsed", 1}}},
      {"onFirstRemoteVideoDecoded", {{"remoteUid", 10}, {"width", 1}, {"height", 1}, {"elapsed", 1}}},
      {"onVideoSizeChanged", {{"sourceType", 0}, {"uid", 10}, {"width", 1}, {"height", 1}, {"rotation", 1}}},
      {"onLocalVideoStateChanged", {{"state", 0}, {"errorCode", 0}}},
      {"onRemoteVideoStateChanged", {{"remoteUid", 10}, {"state", 0}, {"reason", 0}, {"elapsed", 1}}},
      {"onFirstRemoteVideoFrame", {{"remoteUid", 10}, {"width", 1}, {"height", 1}, {"elapsed", 1}}},
      {"onUserJoined", {{"remoteUid", 10}, {"elapsed", 1}}},
      {"onUserOffline", {{"remoteUid", 10}, {"reason", 0}}},
      {"onUserMuteAudio", {{"remoteUid", 10}, {"muted", true}}},
      {"onUserMuteVideo", {{"remoteUid", 10}, {"muted", true}}},
      {"onUserEnableVideo", {{"remoteUid", 10}, {"enabled", true}}},
      {"onUserEnableLocalVideo", {{"remoteUid", 10}, {"enabled", true}}},
      {"onUserStateChanged", {{"remoteUid", 10}, {"state", 1}}},
      {"onLocalAudioStats", {{"stats", localAudioStatsJson()}}},
      {"onRemoteAudioStats", {{"stats", remoteAudioStatsJson()}}},
      {"onLocalVideoStats", {{"stats", localVideoStatsJson()}}},
      {"onRemoteVideoStats", {{"stats", remoteVideoStatsJson()}}},
      {"onConnectionLost", json::object()},
      {"onConnectionInterrupted", json::object()},
      {"onConnectionBanned", json::object()},
      // The message holds 10 bytes: "10" (49, 48), its terminator, then zeros.
      {"onStreamMessage",
       {{"remoteUid", 10},
        {"streamId", 1},
        {"data", {{"length", 10}, {"head", {49, 48, 0, 0, 0, 0, 0, 0}}}},
        {"length", 10},
        {"sentTs", 1}}},
      {"onStreamMessageError",
       {{"remoteUid", 10}, {"streamId", 1}, {"code", 1}, {"missed", 1}, {"cached", 1}}},
      {"onRequestToken", json::object()},
      {"onLicenseValidationFailure", {{"reason", 1}}},
      {"onTokenPrivilegeWillExpire", {{"token", "10"}}},
      {"onFirstLocalAudioFramePublished", {{"elapsed", 1}}},
      {"onFirstRemoteAudioFrame", {{"userId", 10}, {"elapsed", 1}}},
      {"onFirstRemoteAudioDecoded", {{"uid", 10}, {"elapsed", 1}}},
      {"onLocalAudioStateChanged", {{"state", 0}, {"error", 0}}},
      {"onRemoteAudioStateChanged", {{"remoteUid", 10}, {"state", 0}, {"reason", 0}, {"elapsed", 1}}},
      {"onActiveSpeaker", {{"uid", 10}}},
      {"onClientRoleChanged", {{"oldRole", 1}, {"newRole", 1}, {"newRoleOptions", {{"audienceLatency", 1}}}}},
      {"onClientRoleChangeFailed", {{"reason", 1}, {"currentRole", 1}}},
      {"onRemoteAudioTransportStats", {{"remoteUid", 10}, {"delay", 10}, {"lost", 10}, {"rxKBitRate", 10}}},
      {"onRemoteVideoTransportStats", {{"remoteUid", 10}, {"delay", 10}, {"lost", 10}, {"rxKBitRate", 10}}},
      {"onConnectionStateChanged", {{"state", 1}, {"reason", 0}}},
      {"onWlAccMessage", {{"reason", 0}, {"action", 0}, {"wlAccMsg", "10"}}},
      {"onWlAccStats", {{"currentStats", kWlAccStats}, {"averageStats", kWlAccStats}}},
      {"onNetworkTypeChanged", {{"type", -1}}},
      {"onEncryptionError", {{"errorType", 0}}},
      {"onUploadLogResult", {{"requestId", "10"}, {"success", true}, {"reason", 0}}},
      {"onUserAccountUpdated", {{"remoteUid", 10}, {"userAccount", "10"}}},
      {"onSnapshotTaken", {{"uid", 10}, {"filePath", "10"}, {"width", 1}, {"height", 1}, {"errCode", 1}}},
      {"onVideoRenderingTracingResult", {{"uid", 10}, {"currentEvent", 0}, {"tracingInfo", kTracingInfo}}},
  };
}

json expectedArguments(const ForwardedRow& row) {
  // The query takes no connection, so its expected object stays empty.
  if (row.event == "eventHandlerType") return row.arguments;
  // The braces matter: the outer pair is the list of parts, the next one an object, the innermost
  // its single key and value. With one pair fewer nlohmann would build the array ["connection",
  // ...] and update() would throw.
  return merged({{{"connection", kConnection}}, row.arguments});
}

// The query is the engine-wide callback at slot 1, which the stand-in names after the engine-wide family.
std::string forwardedEventOf(const ForwardedRow& row) {
  // The event is fired with the Ex prefix in every case and only the forwarded name differs:
  // RtcEngineEventHandlerEx_eventHandlerType comes back as RtcEngineEventHandler_eventHandlerType,
  // while onRtcStats keeps RtcEngineEventHandlerEx_ on both sides.
  return row.event == "eventHandlerType" ? "RtcEngineEventHandler_" + row.event : kPrefix + row.event;
}

// Builds the exact text of the observer record, with the address as a decimal number. A null
// observer is therefore written as 0 and not as a word or in hexadecimal.
std::string observerText(const void* observer) {
  return "TriggerIRtcEngineEventHandlerExEvent observer " +
         std::to_string(static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(observer)));
}

class EngineExEventsTest : public kest::test::ForwardedEventsTest {
 protected:
  // Gives the names as they are fired, so the query also gets the Ex prefix here, unlike in
  // forwardedEventOf().
  static std::vector<std::string> rowEvents() {
    std::vector<std::string> events;
    for (const ForwardedRow& row : forwardedRows()) events.push_back(kPrefix + row.event);
    return events;
  }
};

TEST_F(EngineExEventsTest, EveryEventForwardsItsFakeArguments) {
  for (const ForwardedRow& row : forwardedRows()) {
    const json expected = expectedArguments(row);
    // Other values under the callback's own key names, and JSON that is no object at all, change nothing.
    json otherValues = expected;
    // items() on a non-const object hands out references, so this overwrites the values in place
    // while the keys stay. For the query, whose expected object is empty, nothing changes and the
    // fourth text is again {}.
    for (auto& item : otherValues.items()) item.value() = "other";
    for (const std::string& data :
         {std::string("{}"), std::string(" [1, 2] "), std::string("null"), otherValues.dump()}) {
      // Runs for 53 rows with four texts each, 212 triggers in all, and the expected JSON is the
      // same for the four texts of a row.
      expectForwards(kPrefix + row.event, data, forwardedEventOf(row), expected);
    }
  }
  // Only the observer records of the trigger objects.
  EXPECT_TRUE(withoutConstructionRecords(logs.records()).empty());
  // Guards the check above, which would also pass if the log had captured nothing at all.
  EXPECT_FALSE(logs.records().empty());
}

TEST_F(EngineExEventsTest, TheTableHoldsExactlyTheRowsEvents) {
  expectTablesHoldExactly({kPrefix}, rowEvents());
  // The comparison above takes its names from the rows, so an event dropped from both the rows and
  // the table would go unnoticed there. The fixed count catches that.
  EXPECT_EQ(rowEvents().size(), kEventCount);
}

TEST_F(EngineExEventsTest, MalformedJsonFailsAtTheEventsOwnTriggerMethod) {
  // None of these is a complete JSON text: empty, unclosed, two values in a row, a trailing comma,
  // a comment, a missing value. Valid JSON that is not an object, such as null or [1, 2], belongs
  // to the forwarding test above, where it is accepted.
  expectMalformedJsonFails(rowEvents(), {"", "{", "{} {}", "[1, 2,]", "/* note */ {}", "{\"connection\": }"});
}

TEST_F(EngineExEventsTest, NamesWithThePrefixButNotInTheTableAreNotHandled) {
  // Held as a std::string because kPrefix and a literal are both character arrays, which + cannot
  // join.
  const std::string prefix = kPrefix;
  // Engine-wide events that have no connection-scoped form, the bare prefix, and near misses.
  expectNotHandled({prefix + "onFacePositionChanged", prefix + "onPermissionGranted",
                    prefix + "onProxyConnected", prefix + "onAudioRoutingChanged2", prefix,
                    prefix + "OnJoinChannelSuccess", prefix + "onJoinChannelSuccess ",
                    prefix + "onJoinChannelSuccess\n"});
}

// Reads, when the observer record arrives, how far the trigger object under construction has got.
class TableAtRecordSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Only stores the address. The object need not exist yet, since the pointer is first followed
  // when a record arrives, but its memory must outlive the time the sink is attached.
  explicit TableAtRecordSink(const Trigger* watched) : watched_(watched) {}
  std::vector<std::size_t> tableSizes;

 protected:
  // base_sink calls this with its mutex held, on the thread that logs, so it runs in the middle of
  // the Trigger constructor that wrote the record.
  void sink_it_(const spdlog::details::log_msg& message) override {
    if (message.level != spdlog::level::info) return;
    // A table pointer that is still null counts as size 0, so a record written too early shows up
    // as a wrong size instead of crashing the test.
    tableSizes.push_back(watched_->table == nullptr ? 0 : watched_->table->size());
  }
  // base_sink declares this pure virtual, so it must exist; nothing is buffered here.
  void flush_() override {}

 private:
  const Trigger* watched_;
};

TEST_F(EngineExEventsTest, EachTriggerObjectWritesOneObserverRecordOnceItsTableIsBuilt) {
  IRtcEngineEventHandlerEx handler;
  // The forwarder is converted to the interface pointer before observerText() sees it, so the
  // expected number is the address of the interface, the same pointer the constructor receives.
  // The null entry shows that an object without an observer is built and recorded as well.
  IRtcEngineEventHandlerEx* const observers[] = {&handler, tevra_wrapper::engineEventForwarder(), nullptr};
  for (IRtcEngineEventHandlerEx* observer : observers) {
    kest::test::LogCapture capture;
    // Raw storage makes the address of the object known before its constructor runs, which the
    // probe needs in order to look at it during construction.
    alignas(Trigger) unsigned char storage[sizeof(Trigger)];
    const auto probe = std::make_shared<TableAtRecordSink>(reinterpret_cast<const Trigger*>(storage));
    auto& sinks = spdlog::default_logger_raw()->sinks();
    sinks.push_back(probe);
    Trigger* trigger = new (storage) Trigger(observer);
    // Detached right after construction, so tableSizes covers the constructor alone and the calls
    // below cannot add to it.
    sinks.erase(std::find(sinks.begin(), sinks.end(), probe));
    // The braces make a list with the single element 53, not 53 elements, so this demands exactly
    // one info record, written when the table already held all its events.
    EXPECT_EQ(probe->tableSizes, std::vector<std::size_t>{kEventCount});

    // Neither an unknown nor a known event adds a record.
    std::string result;
    // The 2 is the length of the text {}. This call is made for the null observer too, because an
    // unknown name is turned down without a callback.
    EXPECT_EQ(trigger->Call("RtcEngineEventHandlerEx_onFacePositionChanged", "{}", 2, result),
              kTriggerNotHandled);
    // A known event calls into the observer, so it is fired only when there is one.
    if (observer != nullptr) {
      EXPECT_EQ(trigger->Call("RtcEngineEventHandlerEx_onConnectionLost", "{}", 2, result),
                kTriggerDelivered);
    }
    // Placement new needs the destructor called by hand. It runs before the records are read, so a
    // record written during destruction would break the count of one.
    trigger->~Trigger();

    const auto records = capture.records();
    // ASSERT rather than EXPECT, because the lines below index the first record.
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].level, spdlog::level::info);
    EXPECT_EQ(records[0].text, observerText(observer));
    EXPECT_EQ(records[0].file, kSourceFile);
    EXPECT_EQ(records[0].function, std::string(kClassName) + "::TriggerIRtcEngineEventHandlerExEvent");
  }
}

TEST_F(EngineExEventsTest, EveryConstructionWritesItsOwnRecord) {
  IRtcEngineEventHandlerEx first;
  IRtcEngineEventHandlerEx second;
  {
    const Trigger a(&first);
    const Trigger b(&second);
    // Shares its observer with the first object. Three records in the order first, second, first
    // prove that a record belongs to a construction and is not left out for an observer already
    // seen.
    const Trigger c(&first);
  }
  std::vector<std::string> texts;
  for (const auto& record : logs.records()) texts.push_back(record.text);
  EXPECT_EQ(texts,
            (std::vector<std::string>{observerText(&first), observerText(&second), observerText(&first)}));
}

}  // namespace
}  // namespace tevra::rtc

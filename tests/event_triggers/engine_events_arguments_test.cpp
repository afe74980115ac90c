// What the engine event handler's callbacks receive where a forwarded JSON text cannot show it: arrays and
// buffers read to their stated length, records passed as copies, and what a failing callback leaves behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "debug/rtc/event_triggers/trigger_dispatcher.h"
#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/sdk/irtc_engine_event_handler.h"
#include "tests/event_triggers/forwarded_events.h"

namespace tevra::rtc {
namespace {

constexpr uint64_t kMessageLength = 10;
// An answer the dispatcher could mistake for its own status: passing it on would return 42 in
// place of kTriggerDelivered.
constexpr int32_t kHandlerType = 42;

// Keeps what the callbacks saw, reading every element and byte they were told of while they run.
class RecordingHandler : public IRtcEngineEventHandler {
 public:
  int32_t eventHandlerType() override {
    ++calls;
    return kHandlerType;
  }
  // Copies the records during the call, since the array need not live beyond it. Reading all
  // speakerNumber elements makes a count larger than the array an out-of-bounds read that a memory
  // checker can report.
  void onAudioVolumeIndication(const AudioVolumeInfo* speakers, uint32_t speakerNumber,
                               int32_t totalVolume) override {
    failIfAsked();
    volumes.assign(speakers, speakers + speakerNumber);
    count = speakerNumber;
    volume = totalVolume;
  }
  // The length decides how much is read, not a NUL, so the buffer must really hold that many
  // bytes.
  void onStreamMessage(uint32_t userId, int32_t streamId, const char* data, uint64_t length,
                       uint64_t sentTs) override {
    failIfAsked();
    uid = userId;
    stream = streamId;
    message.assign(data, length);
    messageLength = length;
    sentTimestamp = sentTs;
  }
  // The values are stored before the parameters are overwritten. The overwriting would spoil a
  // second delivery if both calls were handed the same records.
  void onWlAccStats(WlAccStats currentStats, WlAccStats averageStats) override {
    current = currentStats;
    average = averageStats;
    // The callback owns its copies.
    currentStats.delayReductionPercent = 0;
    averageStats.lossReductionPercent = 0;
  }
  void onUserInfoUpdated(uint32_t userId, const UserInfo& info) override {
    uid = userId;
    userInfo = info;
  }
  // Turns each user id into a string of its own while the record is alive. The list is appended to
  // and not cleared, so a second event would add to the first one's ids.
  void onDownlinkNetworkInfoUpdated(const DownlinkNetworkInfo& info) override {
    failIfAsked();
    for (int32_t i = 0; i < info.entryCount; ++i) downlinkUsers.emplace_back(info.entries[i].userId);
  }

  // Called before anything is recorded, so a failing callback leaves the fields as they were.
  void failIfAsked() const {
    if (failing) throw std::runtime_error("{callback failed}");
  }

  bool failing = false;
  int calls = 0;
  std::vector<AudioVolumeInfo> volumes;
  uint32_t count = 0;
  int32_t volume = 0;
  // Written by both the stream message and the user info callbacks. Its starting 0 serves as the
  // sign that nothing was delivered.
  uint32_t uid = 0;
  int32_t stream = 0;
  std::string message;
  uint64_t messageLength = 0;
  uint64_t sentTimestamp = 0;
  WlAccStats current{};
  WlAccStats average{};
  UserInfo userInfo{};
  std::vector<std::string> downlinkUsers;
};

class EngineEventsArgumentsTest : public kest::test::EventHandlerTest<RecordingHandler> {
 protected:
  // Dispatches the event with the test's own arguments in place of the fixed ones. The dumped text
  // sits in a local because params only points into it, and it has to last until the dispatch
  // returns.
  int32_t fireWith(const std::string& event, const nlohmann::json& arguments) {
    const std::string data = arguments.dump();
    ApiCallParams params{};
    params.name = event.c_str();
    params.data = data.c_str();
    return dispatchTriggerWithArguments(&engine, &params);
  }
};

TEST_F(EngineEventsArgumentsTest, VolumeIndicationDeliversTenRecordsAndTheirCount) {
  ASSERT_EQ(fire("RtcEngineEventHandler_onAudioVolumeIndication"), kTriggerDelivered);
  EXPECT_EQ(handler.count, 10U);
  EXPECT_EQ(handler.volume, 1);
  // Fatal, so that the loop below cannot pass by running over an empty list.
  ASSERT_EQ(handler.volumes.size(), 10U);
  for (const AudioVolumeInfo& info : handler.volumes) {
    EXPECT_EQ(info.userId, 10U);
    EXPECT_EQ(info.volume, 10U);
    EXPECT_EQ(info.voiceDetected, 10U);
    EXPECT_EQ(info.pitchHz, 10.0);
  }
}

TEST_F(EngineEventsArgumentsTest, StreamMessageBufferHoldsItsStatedLengthAndBeginsWithTheText) {
  ASSERT_EQ(fire("RtcEngineEventHandler_onStreamMessage"), kTriggerDelivered);
  EXPECT_EQ(handler.uid, 10U);
  EXPECT_EQ(handler.stream, 1);
  EXPECT_EQ(handler.messageLength, kMessageLength);
  EXPECT_EQ(handler.sentTimestamp, 1U);
  ASSERT_EQ(handler.message.size(), kMessageLength);
  // The text "10" takes two bytes and its NUL a third. The explicit length 3 keeps that NUL in the
  // comparison, and the other seven bytes are left open.
  EXPECT_EQ(handler.message.substr(0, 3), std::string("10\0", 3));
}

TEST_F(EngineEventsArgumentsTest, WlAccStatsArriveAsTwoFilledCopies) {
  // The handler zeroes a field in each of its copies, so the second round would read 0 there if
  // those writes reached what the dispatcher delivers next.
  for (int call = 0; call < 2; ++call) {
    ASSERT_EQ(fire("RtcEngineEventHandler_onWlAccStats"), kTriggerDelivered);
    for (const WlAccStats& stats : {handler.current, handler.average}) {
      EXPECT_EQ(stats.delayReductionPercent, 10);
      EXPECT_EQ(stats.frozenReductionPercent, 10);
      EXPECT_EQ(stats.lossReductionPercent, 10);
    }
  }
}

TEST_F(EngineEventsArgumentsTest, UserInfoCarriesTheUserIdGivenBesideIt) {
  ASSERT_EQ(fire("RtcEngineEventHandler_onUserInfoUpdated"), kTriggerDelivered);
  EXPECT_EQ(handler.uid, 10U);
  EXPECT_EQ(handler.userInfo.userId, 10U);
  EXPECT_STREQ(handler.userInfo.account, "10");
}

// Arrays, buffers and in-record character arrays take a test's values, each sized by what was chosen.
TEST_F(EngineEventsArgumentsTest, ChosenArgumentsReachTheCallback) {
  // The JSON is an array of two objects, and no count is given: the expected 2 has to come from
  // the array's size. Each object sets one field, and the rest keep their fixed values.
  ASSERT_EQ(fireWith("RtcEngineEventHandler_onAudioVolumeIndication",
                     {{"speakers", {{{"userId", 3}}, {{"volume", 4}}}}, {"totalVolume", 5}}),
            kTriggerDelivered);
  EXPECT_EQ(handler.count, 2U);
  EXPECT_EQ(handler.volume, 5);
  ASSERT_EQ(handler.volumes.size(), 2U);
  EXPECT_EQ(handler.volumes[0].userId, 3U);
  EXPECT_EQ(handler.volumes[0].volume, 10U);  // not chosen: the fixed value
  EXPECT_EQ(handler.volumes[1].volume, 4U);

  ASSERT_EQ(fireWith("RtcEngineEventHandler_onStreamMessage", {{"data", "hey"}, {"length", 3}}),
            kTriggerDelivered);
  EXPECT_EQ(handler.message, "hey");
  EXPECT_EQ(handler.messageLength, 3U);

  // The two ids differ on purpose, 7 beside the record and 8 inside it, to show that a chosen id
  // in the record is not overwritten by the outer one.
  ASSERT_EQ(fireWith("RtcEngineEventHandler_onUserInfoUpdated",
                     {{"uid", 7}, {"info", {{"userId", 8}, {"account", "alice"}}}}),
            kTriggerDelivered);
  EXPECT_EQ(handler.uid, 7U);
  EXPECT_EQ(handler.userInfo.userId, 8U);
  EXPECT_STREQ(handler.userInfo.account, "alice");
}

TEST_F(EngineEventsArgumentsTest, AccountWithoutRoomForItsTerminatorIsRefused) {
  // As long as the whole array, which leaves no byte for the NUL. The longest account accepted is
  // one byte shorter, the 255 named in the logged message.
  const std::string tooLong(kUserAccountCapacity, 'a');
  EXPECT_EQ(fireWith("RtcEngineEventHandler_onUserInfoUpdated", {{"info", {{"account", tooLong}}}}),
            kTriggerFailed);
  // A delivery would have set this to the fixed id 10.
  EXPECT_EQ(handler.uid, 0U);  // nothing delivered
  // Records about construction are filtered out, so the refusal must account for exactly one, and
  // its text must name the path of the offending field.
  const std::vector<kest::test::LogRecord> records = withoutConstructionRecords(logs.records());
  ASSERT_EQ(records.size(), 1U);
  EXPECT_NE(records[0].text.find("info.account: expected a string of at most 255 bytes"), std::string::npos)
      << records[0].text;
}

// The handler walks the array by entryCount, so one id "10" means that the count and the array
// agree on a single entry.
TEST_F(EngineEventsArgumentsTest, DownlinkEntryCountAgreesWithItsArray) {
  ASSERT_EQ(fire("RtcEngineEventHandler_onDownlinkNetworkInfoUpdated"), kTriggerDelivered);
  EXPECT_EQ(handler.downlinkUsers, std::vector<std::string>{"10"});
}

TEST_F(EngineEventsArgumentsTest, QueryAnswerIsNotTheResult) {
  // The handler answers 42 here, yet the dispatch must report only that the event was delivered.
  // The call count proves the callback ran.
  EXPECT_EQ(fire("RtcEngineEventHandler_eventHandlerType"), kTriggerDelivered);
  EXPECT_EQ(handler.calls, 1);
}

TEST_F(EngineEventsArgumentsTest, FailingCallbackReleasesItsArgumentsAndReportsTheMessage) {
  handler.failing = true;
  // These are the three callbacks that call failIfAsked, each handed an array or a buffer. The
  // text is the exception's own message, braces included, and must come through unchanged.
  expectCallbackFails(
      {"RtcEngineEventHandler_onAudioVolumeIndication", "RtcEngineEventHandler_onStreamMessage",
       "RtcEngineEventHandler_onDownlinkNetworkInfoUpdated"},
      "{callback failed}");
}

}  // namespace
}  // namespace tevra::rtc

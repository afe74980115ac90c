// What the connection-scoped callbacks receive where a forwarded JSON text cannot show it: buffers and
// arrays read to their stated length, the query's answer, and what a failing callback leaves behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/sdk/irtc_engine_event_handler.h"
#include "tests/event_triggers/forwarded_events.h"

namespace tevra::rtc {
namespace {

// The length the message buffer is announced with. It is larger than the text "10" with its
// terminator, so the bytes after the text count too.
constexpr uint64_t kMessageLength = 10;
constexpr int32_t kHandlerType = 42;

// Keeps what the callbacks saw, reading every element and byte they were told of while they run.
class RecordingHandler : public IRtcEngineEventHandlerEx {
 public:
  using IRtcEngineEventHandlerEx::onAudioVolumeIndication;
  using IRtcEngineEventHandlerEx::onJoinChannelSuccess;
  using IRtcEngineEventHandlerEx::onStreamMessage;
  using IRtcEngineEventHandlerEx::onWlAccStats;

  int32_t eventHandlerType() override {
    ++queries;
    return kHandlerType;
  }
  // Adds the channel to a list but overwrites the other two fields, so after several calls
  // channels shows each delivery and the rest show the last one.
  void onJoinChannelSuccess(const RtcConnection& connection, int32_t elapsed) override {
    failIfAsked();
    channels.emplace_back(connection.channelName);
    localUserId = connection.localUserId;
    elapsedMs = elapsed;
  }
  void onAudioVolumeIndication(const RtcConnection&, const AudioVolumeInfo* speakers, uint32_t speakerNumber,
                               int32_t) override {
    failIfAsked();
    // Copies speakerNumber elements from the pointer while the callback runs, so the test can
    // inspect them afterwards without touching the caller's array.
    volumes.assign(speakers, speakers + speakerNumber);
  }
  void onStreamMessage(const RtcConnection&, uint32_t, int32_t, const char* data, uint64_t length,
                       uint64_t sentTs) override {
    failIfAsked();
    // The explicit length keeps embedded zeros. Assigning from the pointer alone would stop at the
    // terminator and store 2 characters instead of 10.
    message.assign(data, length);
    sentTimestamp = sentTs;
  }
  void onWlAccStats(const RtcConnection&, WlAccStats, WlAccStats) override { failIfAsked(); }

  // Called first in each callback that uses it, so a failing call throws before it records
  // anything. eventHandlerType does not call it.
  void failIfAsked() const {
    if (failing) throw std::runtime_error("{callback failed}");
  }

  bool failing = false;
  int queries = 0;
  std::vector<std::string> channels;
  uint32_t localUserId = 0;
  int32_t elapsedMs = 0;
  std::vector<AudioVolumeInfo> volumes;
  std::string message;
  uint64_t sentTimestamp = 0;
};

using EngineExEventsArgumentsTest = kest::test::EventHandlerTest<RecordingHandler>;

TEST_F(EngineExEventsArgumentsTest, RepeatedCallsDeliverEqualConnections) {
  for (int call = 0; call < 2; ++call) {
    ASSERT_EQ(fire("RtcEngineEventHandlerEx_onJoinChannelSuccess"), kTriggerDelivered);
  }
  EXPECT_EQ(handler.channels, (std::vector<std::string>{"10", "10"}));
  EXPECT_EQ(handler.localUserId, 10U);
  EXPECT_EQ(handler.elapsedMs, 1);
}

TEST_F(EngineExEventsArgumentsTest, StreamMessageBufferHoldsItsStatedLengthAndBeginsWithTheText) {
  ASSERT_EQ(fire("RtcEngineEventHandlerEx_onStreamMessage"), kTriggerDelivered);
  ASSERT_EQ(handler.message.size(), kMessageLength);
  // The count 3 is needed on the expected side as well, because a string built from the literal
  // alone would end before the zero.
  EXPECT_EQ(handler.message.substr(0, 3), std::string("10\0", 3));
  EXPECT_EQ(handler.sentTimestamp, 1U);
}

TEST_F(EngineExEventsArgumentsTest, VolumeIndicationArrayHoldsItsStatedCount) {
  ASSERT_EQ(fire("RtcEngineEventHandlerEx_onAudioVolumeIndication"), kTriggerDelivered);
  ASSERT_EQ(handler.volumes.size(), 10U);
  for (const AudioVolumeInfo& info : handler.volumes) {
    EXPECT_EQ(info.userId, 10U);
    EXPECT_EQ(info.pitchHz, 10.0);
  }
}

// The callback returns 42, but firing must still yield kTriggerDelivered. The query counter shows
// that the callback really ran.
TEST_F(EngineExEventsArgumentsTest, QueryAnswerIsNotTheResult) {
  EXPECT_EQ(fire("RtcEngineEventHandlerEx_eventHandlerType"), kTriggerDelivered);
  EXPECT_EQ(handler.queries, 1);
}

TEST_F(EngineExEventsArgumentsTest, FailingCallbackReleasesItsArgumentsAndReportsTheMessage) {
  // Set before any event fires, so each of the listed callbacks throws. The expected text keeps
  // its braces, so the exception's message has to arrive unchanged.
  handler.failing = true;
  expectCallbackFails(
      {"RtcEngineEventHandlerEx_onJoinChannelSuccess", "RtcEngineEventHandlerEx_onAudioVolumeIndication",
       "RtcEngineEventHandlerEx_onStreamMessage", "RtcEngineEventHandlerEx_onWlAccStats"},
      "{callback failed}");
}

}  // namespace
}  // namespace tevra::rtc

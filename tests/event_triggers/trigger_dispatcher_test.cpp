/*
 * Drives dispatchTriggerEvent from an event name to the observer registered on a fake engine or
 * its newest player, and checks the code that comes back. The fixture's fire packs name, JSON text
 * and a result buffer into a call record and dispatches it on the fixture's one engine, so a test
 * registers its observers first and then fires. The answers show the order of the checks: an
 * unknown prefix is turned away first, then a missing observer, then an event name the family does
 * not have, and last malformed JSON. Strict mocks turn an unexpected callback into a failure, and
 * the log capture shows which paths leave a record. The closing test compares the listing of all
 * families with a fixed table.
 */
#include "debug/rtc/event_triggers/trigger_dispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/fakes/fake_imedia_player.h"
#include "debug/rtc/fakes/fake_irtc_engine.h"
#include "debug/rtc/sdk/imedia_player_observers.h"
#include "debug/rtc/sdk/imetadata_observer.h"
#include "debug/rtc/sdk/irtc_engine_event_handler.h"
#include "debug/rtc/sdk/media_frame_observers.h"
#include "log_capture.h"

namespace tevra::rtc {
namespace {

using ::testing::_;
using ::testing::InSequence;
using ::testing::Return;
using ::testing::StrictMock;

class MockEventHandler : public IRtcEngineEventHandlerEx {
 public:
  MOCK_METHOD(void, onJoinChannelSuccess, (const char*, uint32_t, int32_t), (override));
  // The overloads tell the two event handler families apart: the plain family calls the one with
  // three arguments, the extended family the one that takes a connection.
  MOCK_METHOD(void, onJoinChannelSuccess, (const RtcConnection&, int32_t), (override));
};

class MockMetadataObserver : public IMetadataObserver {
 public:
  // Where a test sets no action, gmock answers 0 for this return type.
  MOCK_METHOD(int32_t, getMaxMetadataSize, (), (override));
};

class MockSourceObserver : public IMediaPlayerSourceObserver {
 public:
  MOCK_METHOD(void, onPositionChanged, (int64_t), (override));
};

class MockSpectrumObserver : public media::IAudioSpectrumObserver {
 public:
  MOCK_METHOD(void, onLocalAudioSpectrum, (const SpectrumData&), (override));
};

class TriggerDispatcherTest : public ::testing::Test {
 protected:
  // The default text is the shortest JSON object, for tests in which the data does not matter.
  // Code and callbacks are checked separately, as the code says nothing about the arguments the
  // observer got.
  int32_t fire(const char* event, const char* data = "{}") {
    ApiCallParams params{};
    params.name = event;
    params.data = data;
    params.result = resultBuffer;
    return dispatchTriggerEvent(&engine, &params);
  }
  // Creates a player and then asks the engine for its current one, which is the player just made.
  // Tests use the pointer without deleting it.
  FakeIMediaPlayer* newPlayer() {
    engine.createMediaPlayer();
    return engine.getMediaPlayer();
  }

  FakeIRtcEngine engine;
  // Holds a known text from the start, so that a write by a trigger would show.
  char resultBuffer[16] = "untouched";
  kest::test::LogCapture logs;
};

TEST_F(TriggerDispatcherTest, NamesWithoutAKnownPrefixAtTheStartAreUnknown) {
  // With a handler registered, a name that slipped through would reach the strict mock or give
  // another code, so the answer cannot come from a missing observer.
  StrictMock<MockEventHandler> handler;
  engine.setEventHandler(&handler);
  // The prefix has to stand at the very start, in exact case and with its underscore: a leading
  // space, a leading letter, other capitals or a bare "RtcEngineEventHandler" each fail to match.
  for (const char* event : {"rtcEngineEventHandler_onJoinChannelSuccess", " RtcEngineEventHandler_onJoinChannelSuccess",
                            "xRtcEngineEventHandler_onJoinChannelSuccess", "RtcEngineEventHandler", "", "Unknown_onX",
                            "RTCENGINEEVENTHANDLER_onJoinChannelSuccess"}) {
    EXPECT_EQ(fire(event), kTriggerUnknownEvent) << event;
  }
  EXPECT_TRUE(logs.records().empty());
}

TEST_F(TriggerDispatcherTest, MissingObserverAnswersNoObserverBeforeTheJsonIsLookedAt) {
  // One event from each of the sixteen families, so that each family's own way of finding its
  // observer is tried.
  const char* events[] = {"RtcEngineEventHandler_onJoinChannelSuccess", "RtcEngineEventHandlerEx_onJoinChannelSuccess",
                          "DirectCdnStreamingEventHandler_onDirectCdnStreamingStats",
                          "AudioSpectrumObserver_onLocalAudioSpectrum", "AudioPcmFrameSink_onFrame",
                          "MediaPlayerVideoFrameObserver_onFrame", "MediaPlayerCustomDataProvider_onSeek",
                          "MediaPlayerSourceObserver_onCompleted", "MediaRecorderObserver_onRecorderStateChanged",
                          "MetadataObserver_getMaxMetadataSize", "MusicContentCenterEventHandler_onLyricResult",
                          "VideoEncodedFrameObserver_onEncodedVideoFrameReceived", "VideoFrameObserver_isExternal",
                          "AudioEncodedFrameObserver_onMixedAudioEncodedFrame", "AudioFrameObserver_onMixedAudioFrame",
                          "FaceInfoObserver_onFaceInfo"};
  for (const char* event : events) {
    EXPECT_EQ(fire(event), kTriggerNoObserver) << event;
    // An unclosed brace would give kTriggerFailed if it were parsed, so this answer shows that the
    // observer is looked up first.
    EXPECT_EQ(fire(event, "{"), kTriggerNoObserver) << event;
  }
  newPlayer();  // a player without observers changes nothing
  // Now the player families have a player to ask, and must still report that it holds no observer.
  for (const char* event : events) EXPECT_EQ(fire(event, "{"), kTriggerNoObserver) << event;
  EXPECT_TRUE(logs.records().empty()) << "not even the extended family's record";
}

TEST_F(TriggerDispatcherTest, EventHandlerFamiliesReachTheOneRegisteredHandler) {
  StrictMock<MockEventHandler> handler;
  engine.setEventHandler(&handler);
  {
    // Expectations set while this object lives must be met in the order written; the calls
    // themselves may come after the block has ended.
    InSequence order;
    EXPECT_CALL(handler, onJoinChannelSuccess(::testing::StrEq("10"), 10U, 1));
    EXPECT_CALL(handler, onJoinChannelSuccess(::testing::An<const RtcConnection&>(), 1));
  }
  EXPECT_EQ(fire("RtcEngineEventHandler_onJoinChannelSuccess"), kTriggerDelivered);
  EXPECT_TRUE(logs.records().empty());
  EXPECT_EQ(fire("RtcEngineEventHandlerEx_onJoinChannelSuccess"), kTriggerDelivered);
  const auto records = logs.records();
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0].level, spdlog::level::info);
  // The record holds the address as a decimal number. The cast to the interface comes first
  // because a base subobject need not share the address of the whole object, and the interface
  // pointer is what was registered.
  EXPECT_EQ(records[0].text, "TriggerIRtcEngineEventHandlerExEvent observer " +
                                 std::to_string(reinterpret_cast<std::uintptr_t>(
                                     static_cast<IRtcEngineEventHandlerEx*>(&handler))));
}

TEST_F(TriggerDispatcherTest, FamilyCodesPassThroughUnchanged) {
  StrictMock<MockMetadataObserver> observer;
  engine.setMetadataObserver(&observer, 0);
  // The 512 the observer returns does not become the answer: the caller gets the delivery code.
  EXPECT_CALL(observer, getMaxMetadataSize()).WillOnce(Return(512));
  EXPECT_EQ(fire("MetadataObserver_getMaxMetadataSize"), kTriggerDelivered);
  // The prefix matches, so the dispatcher finds the family and its observer, and the family
  // answers that it has no such event. That is a different code from the one for an unknown
  // prefix.
  EXPECT_EQ(fire("MetadataObserver_"), kTriggerNotHandled);
  EXPECT_EQ(fire("MetadataObserver_getmaxmetadatasize"), kTriggerNotHandled);
  EXPECT_TRUE(logs.records().empty());
  EXPECT_EQ(fire("MetadataObserver_getMaxMetadataSize", "{"), kTriggerFailed);
  EXPECT_EQ(logs.records().size(), 1U);
}

TEST_F(TriggerDispatcherTest, NullRecordNameEngineAndDataAreAnsweredNotDereferenced) {
  StrictMock<MockMetadataObserver> observer;
  engine.setMetadataObserver(&observer, 0);
  // Starts with null name and null data. The calls below fill in one thing at a time, so each gets
  // one check further than the one before.
  ApiCallParams params{};
  EXPECT_EQ(dispatchTriggerEvent(&engine, nullptr), kTriggerUnknownEvent);
  EXPECT_EQ(dispatchTriggerEvent(&engine, &params), kTriggerUnknownEvent) << "null name";
  params.name = "MetadataObserver_getMaxMetadataSize";
  EXPECT_EQ(dispatchTriggerEvent(nullptr, &params), kTriggerNoObserver);
  // An empty text is not valid JSON, so the call fails in the parser and the strict mock stays
  // uncalled.
  EXPECT_EQ(dispatchTriggerEvent(&engine, &params), kTriggerFailed) << "null data is the empty text";
}

TEST_F(TriggerDispatcherTest, DataLengthIsFoundByItsTerminator) {
  StrictMock<MockMetadataObserver> observer;
  engine.setMetadataObserver(&observer, 0);
  EXPECT_CALL(observer, getMaxMetadataSize()).Times(2);
  // The array goes on after the first terminator. Only "{}" must reach the parser, since with the
  // rest included the text would be malformed.
  const char embedded[] = "{}\0garbage";
  EXPECT_EQ(fire("MetadataObserver_getMaxMetadataSize", embedded), kTriggerDelivered);
  EXPECT_EQ(fire("MetadataObserver_getMaxMetadataSize", "  [1, {\"a\": null}]  "), kTriggerDelivered);
}

TEST_F(TriggerDispatcherTest, ASuccessfulTriggerLeavesTheResultBufferAlone) {
  StrictMock<MockMetadataObserver> observer;
  engine.setMetadataObserver(&observer, 0);
  // The observer's 7 must not turn up in the result buffer.
  EXPECT_CALL(observer, getMaxMetadataSize()).WillOnce(Return(7));
  ASSERT_EQ(fire("MetadataObserver_getMaxMetadataSize"), kTriggerDelivered);
  EXPECT_STREQ(resultBuffer, "untouched");
}

TEST_F(TriggerDispatcherTest, PlayerFamiliesFollowTheNewestPlayer) {
  StrictMock<MockSourceObserver> first;
  StrictMock<MockSourceObserver> second;
  newPlayer()->setSourceObserver(&first);
  // Expects exactly one call. A later event that still reached the older player's observer would
  // be a second one and fail the test.
  EXPECT_CALL(first, onPositionChanged(10));
  EXPECT_EQ(fire("MediaPlayerSourceObserver_onPositionChanged"), kTriggerDelivered);

  FakeIMediaPlayer* newest = newPlayer();
  // The new player has no observer yet, and there is no falling back to the older player that has
  // one.
  EXPECT_EQ(fire("MediaPlayerSourceObserver_onPositionChanged"), kTriggerNoObserver);
  newest->setSourceObserver(&second);
  EXPECT_CALL(second, onPositionChanged(10));
  EXPECT_EQ(fire("MediaPlayerSourceObserver_onPositionChanged"), kTriggerDelivered);
}

TEST_F(TriggerDispatcherTest, SpectrumEventsGoToThePlayerThenTheEngine) {
  StrictMock<MockSpectrumObserver> playerSide;
  StrictMock<MockSpectrumObserver> engineSide;

  // Only the engine's observer: one delivery, its code.
  engine.setAudioSpectrumObserver(&engineSide, 0);
  EXPECT_CALL(engineSide, onLocalAudioSpectrum(_));
  EXPECT_EQ(fire("AudioSpectrumObserver_onLocalAudioSpectrum"), kTriggerDelivered);
  ::testing::Mock::VerifyAndClearExpectations(&engineSide);

  // Both: the player's first, then the engine's, whose code is the answer.
  newPlayer()->setAudioSpectrumObserver(&playerSide, 0);
  {
    InSequence order;
    EXPECT_CALL(playerSide, onLocalAudioSpectrum(_));
    EXPECT_CALL(engineSide, onLocalAudioSpectrum(_));
  }
  EXPECT_EQ(fire("AudioSpectrumObserver_onLocalAudioSpectrum"), kTriggerDelivered);
  {
    // A capture of its own for this one call, so that the count of 2 covers both failed deliveries
    // and nothing else.
    kest::test::LogCapture capture;
    EXPECT_EQ(fire("AudioSpectrumObserver_onLocalAudioSpectrum", "{"), kTriggerFailed);
    EXPECT_EQ(capture.records().size(), 2U) << "each delivery reports its own failure";
  }
  ::testing::Mock::VerifyAndClearExpectations(&playerSide);
  ::testing::Mock::VerifyAndClearExpectations(&engineSide);

  // Only the player's: it is called, and the answer is still "no observer".
  engine.clearAudioSpectrumObserver(&engineSide);
  EXPECT_CALL(playerSide, onLocalAudioSpectrum(_));
  EXPECT_EQ(fire("AudioSpectrumObserver_onLocalAudioSpectrum"), kTriggerNoObserver);
}

TEST(TriggerFamiliesTest, EveryFamilyIsListedInPrefixOrderWithItsWholeTable) {
  const auto families = listTriggerFamilies();
  // The rows stand in the order the listing must have, and each number is the count of events in
  // that family. Adding an event means changing its row and the total of 205 at the end.
  const std::pair<const char*, std::size_t> expected[] = {
      {"RtcEngineEventHandler_", 96},         {"RtcEngineEventHandlerEx_", 53},
      {"DirectCdnStreamingEventHandler_", 2}, {"AudioSpectrumObserver_", 2},
      {"AudioPcmFrameSink_", 1},              {"MediaPlayerVideoFrameObserver_", 1},
      {"MediaPlayerCustomDataProvider_", 2},  {"MediaPlayerSourceObserver_", 11},
      {"MediaRecorderObserver_", 2},          {"MetadataObserver_", 3},
      {"MusicContentCenterEventHandler_", 5}, {"VideoEncodedFrameObserver_", 1},
      {"VideoFrameObserver_", 11},            {"AudioEncodedFrameObserver_", 3},
      {"AudioFrameObserver_", 11},            {"FaceInfoObserver_", 1},
  };
  // Stops the test on a mismatch, because the loop below uses the listing's size to index the
  // expected rows.
  ASSERT_EQ(families.size(), std::size(expected));
  std::size_t total = 0;
  for (std::size_t i = 0; i < families.size(); ++i) {
    EXPECT_EQ(families[i].prefix, expected[i].first);
    EXPECT_EQ(families[i].events.size(), expected[i].second) << expected[i].first;
    for (std::string_view event : families[i].events) {
      // An event filed under another family's prefix could not be reached by its full name, as the
      // dispatcher picks the family by prefix.
      EXPECT_EQ(event.substr(0, families[i].prefix.size()), families[i].prefix) << event;
    }
    total += families[i].events.size();
  }
  // The sum of the rows above: the first two give 96 + 53 = 149, and the other fourteen add 56.
  EXPECT_EQ(total, 205U);
}

}  // namespace
}  // namespace tevra::rtc

// What the player, recorder, metadata and music callbacks can see of their arguments beyond the forwarded
// JSON: buffer extents, record identity, the collections' references, and discarded query answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "debug/rtc/event_triggers/trigger_imediaplayercustomdataprovider_event.h"
#include "debug/rtc/event_triggers/trigger_imediaplayersourceobserver_event.h"
#include "debug/rtc/event_triggers/trigger_imetadataobserver_event.h"
#include "debug/rtc/event_triggers/trigger_imusiccontentcenter_event.h"
#include "debug/rtc/fakes/fake_music_chart_collection.h"
#include "debug/rtc/fakes/fake_music_collection.h"
#include "log_capture.h"

namespace tevra::rtc {
namespace {

using ::testing::_;
using ::testing::Invoke;
using ::testing::Return;

// Runs the trigger classes directly on mocks, so the tests see the very pointers, references and
// holders a callback receives, which JSON can't show. Each call to fire builds its own trigger and
// destroys it before returning, so argument memory is examined inside the callback, and only
// copies or bare addresses are used afterwards. Music collections are the exception: they survive
// the trigger, so those tests read their counters after the call and then delete them.
template <class Trigger, class Observer>
int32_t fire(Observer& observer, const char* event) {
  Trigger trigger(&observer);
  std::string result;
  // The 2 is the length of the text "{}" without its terminator. The result text is dropped, so
  // tests judge a call by its code and by what the mock saw.
  return trigger.Call(event, "{}", 2, result);
}

class MockSourceObserver : public IMediaPlayerSourceObserver {
 public:
  MOCK_METHOD(void, onMetaData, (const uint8_t*, int32_t), (override));
  MOCK_METHOD(void, onPlayerSrcInfoChanged, (const SrcInfo&, const SrcInfo&), (override));
  MOCK_METHOD(void, onPlayerInfoUpdated, (const PlayerUpdatedInfo&), (override));
};

class MockDataProvider : public IMediaPlayerCustomDataProvider {
 public:
  MOCK_METHOD(int32_t, onReadData, (uint8_t*, int32_t), (override));
  MOCK_METHOD(int64_t, onSeek, (int64_t, int32_t), (override));
};

class MockMetadataObserver : public IMetadataObserver {
 public:
  MOCK_METHOD(int32_t, getMaxMetadataSize, (), (override));
  MOCK_METHOD(bool, onReadyToSendMetadata, (Metadata&, int32_t), (override));
  MOCK_METHOD(void, onMetadataReceived, (const Metadata&), (override));
};

// The music fixture wraps this mock in StrictMock, so a callback without an expectation fails the
// test. The plain mocks above would only print a warning.
class MockMusicHandler : public IMusicContentCenterEventHandler {
 public:
  // The holder comes by value, so the argument owns a reference of its own for as long as the
  // callback runs.
  MOCK_METHOD(void, onMusicChartsResult, (const char*, RefHolder<MusicChartCollection>, int32_t), (override));
  MOCK_METHOD(void, onMusicCollectionResult, (const char*, RefHolder<MusicCollection>, int32_t), (override));
};

// Copies the range, so the bytes can be compared after the trigger and its buffers are gone. It
// reads every byte up to size, which must not exceed the real buffer.
std::vector<uint8_t> bytesOf(const uint8_t* data, std::size_t size) { return {data, data + size}; }

// The announced length and the real extent differ on purpose: the callback is told 1, yet ten
// bytes are readable. The test therefore reads ten and doesn't rely on the length it is given.
TEST(PlayerEventsArgumentsTest, MetaDataBufferHoldsTenBytesOfTenWithALengthOfOne) {
  MockSourceObserver observer;
  std::vector<uint8_t> seen;
  EXPECT_CALL(observer, onMetaData(_, 1)).WillOnce(Invoke([&](const uint8_t* data, int32_t) {
    seen = bytesOf(data, 10);  // reading past the tenth byte would be caught by the address sanitizer
  }));
  EXPECT_EQ((fire<TriggerIMediaPlayerSourceObserverEvent>(observer, "MediaPlayerSourceObserver_onMetaData")),
            kTriggerDelivered);
  // Parentheses make this ten bytes of value 10; braces would make it two bytes.
  EXPECT_EQ(seen, std::vector<uint8_t>(10, 10));
}

TEST(PlayerEventsArgumentsTest, ReadBufferHoldsOneWritableByteOfTen) {
  MockDataProvider provider;
  std::vector<uint8_t> seen;
  EXPECT_CALL(provider, onReadData(_, 1)).WillOnce(Invoke([&](uint8_t* buffer, int32_t size) {
    // Copied before the write below, which would otherwise replace the 10 this test looks for.
    seen = bytesOf(buffer, static_cast<std::size_t>(size));
    buffer[0] = 0;  // the provider fills it
    return size;
  }));
  EXPECT_EQ((fire<TriggerIMediaPlayerCustomDataProviderEvent>(provider,
                                                              "MediaPlayerCustomDataProvider_onReadData")),
            kTriggerDelivered);
  EXPECT_EQ(seen, std::vector<uint8_t>{10});
}

TEST(PlayerEventsArgumentsTest, SrcInfoRecordsAreTwoDistinctEqualRecords) {
  MockSourceObserver observer;
  const SrcInfo* fromAddress = nullptr;
  const SrcInfo* toAddress = nullptr;
  EXPECT_CALL(observer, onPlayerSrcInfoChanged(_, _))
      .WillOnce(Invoke([&](const SrcInfo& from, const SrcInfo& to) {
        // Only the addresses leave the callback. They are compared later but not followed, since
        // the records need not outlive the call.
        fromAddress = &from;
        toAddress = &to;
        EXPECT_EQ(from.bitrateKbps, 1);
        EXPECT_STREQ(from.name, "10");
        EXPECT_EQ(to.bitrateKbps, from.bitrateKbps);
        // EXPECT_EQ compares the two pointers, not the characters as EXPECT_STREQ does, so equal
        // texts at different addresses would fail.
        EXPECT_EQ(to.name, from.name) << "both point at the one fake text";
      }));
  EXPECT_EQ((fire<TriggerIMediaPlayerSourceObserverEvent>(
                observer, "MediaPlayerSourceObserver_onPlayerSrcInfoChanged")),
            kTriggerDelivered);
  ASSERT_NE(fromAddress, nullptr);
  EXPECT_NE(fromAddress, toAddress);
}

TEST(PlayerEventsArgumentsTest, PlayerUpdatedInfoHasAllThreeMembersEngaged) {
  MockSourceObserver observer;
  EXPECT_CALL(observer, onPlayerInfoUpdated(_)).WillOnce(Invoke([](const PlayerUpdatedInfo& info) {
    // A failed ASSERT leaves only this lambda, which is enough to keep the values below from being
    // read when a member isn't engaged.
    ASSERT_TRUE(info.playerId.engaged);
    ASSERT_TRUE(info.deviceId.engaged);
    ASSERT_TRUE(info.cacheStats.engaged);
    EXPECT_STREQ(info.playerId.value, "10");
    EXPECT_STREQ(info.deviceId.value, "10");
    EXPECT_EQ(info.cacheStats.value.fileCount, 10);
    EXPECT_EQ(info.cacheStats.value.cacheBytes, 10);
    EXPECT_EQ(info.cacheStats.value.hitCount, 10);
  }));
  EXPECT_EQ((fire<TriggerIMediaPlayerSourceObserverEvent>(observer,
                                                          "MediaPlayerSourceObserver_onPlayerInfoUpdated")),
            kTriggerDelivered);
}

TEST(PlayerEventsArgumentsTest, MetadataBufferBeginsWithTheFakeTextAndIsWritableToItsSize) {
  MockMetadataObserver observer;
  const auto check = [](const Metadata& metadata) {
    EXPECT_EQ(metadata.userId, 10U);
    EXPECT_EQ(metadata.streamId, 10U);
    ASSERT_EQ(metadata.byteCount, 10U);
    ASSERT_NE(metadata.bytes, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(metadata.bytes), "10");
  };
  EXPECT_CALL(observer, onReadyToSendMetadata(_, 0)).WillOnce(Invoke([&](Metadata& metadata, int32_t) {
    check(metadata);
    // Fills all ten bytes, including the terminator after "10", so the check has to come first. A
    // buffer shorter than its byteCount would be overrun here.
    std::memset(metadata.bytes, 'x', metadata.byteCount);  // the observer fills what it sends
    return true;
  }));
  // Runs after the other callback has overwritten its buffer, so finding "10" again shows that the
  // second call starts from fresh contents.
  EXPECT_CALL(observer, onMetadataReceived(_)).WillOnce(Invoke(check));
  EXPECT_EQ((fire<TriggerIMetadataObserverEvent>(observer, "MetadataObserver_onReadyToSendMetadata")),
            kTriggerDelivered);
  EXPECT_EQ((fire<TriggerIMetadataObserverEvent>(observer, "MetadataObserver_onMetadataReceived")),
            kTriggerDelivered);
}

TEST(PlayerEventsArgumentsTest, QueryAnswersAreDiscarded) {
  MockMetadataObserver metadata;
  MockDataProvider provider;
  // Each query gets a plausible answer in the first round and a negative or false one in the
  // second. The code must be the same both times, so an answer can't pass for a trigger failure.
  EXPECT_CALL(metadata, getMaxMetadataSize()).WillOnce(Return(1024)).WillOnce(Return(-1));
  EXPECT_CALL(metadata, onReadyToSendMetadata(_, _)).WillOnce(Return(true)).WillOnce(Return(false));
  EXPECT_CALL(provider, onReadData(_, _)).WillOnce(Return(1)).WillOnce(Return(-1));
  // The first answer needs more than 32 bits, so a large position is covered as well.
  EXPECT_CALL(provider, onSeek(10, 1)).WillOnce(Return(int64_t{1} << 40)).WillOnce(Return(-1));
  for (int round = 0; round < 2; ++round) {
    for (const char* event :
         {"MetadataObserver_getMaxMetadataSize", "MetadataObserver_onReadyToSendMetadata"}) {
      EXPECT_EQ(fire<TriggerIMetadataObserverEvent>(metadata, event), kTriggerDelivered) << event;
    }
    for (const char* event :
         {"MediaPlayerCustomDataProvider_onReadData", "MediaPlayerCustomDataProvider_onSeek"}) {
      EXPECT_EQ(fire<TriggerIMediaPlayerCustomDataProviderEvent>(provider, event), kTriggerDelivered)
          << event;
    }
  }
}

// The collections' counters as seen inside and after the callback. A collection outlives the trigger by
// design, so the test frees what it checked.
class MusicCollectionsTest : public ::testing::Test {
 protected:
  // The trigger is gone when this returns, so counters read afterwards show only references that
  // someone else still holds.
  int32_t fireMusic(const char* event) {
    return fire<TriggerIMusicContentCenterEventHandlerEvent>(handler, event);
  }

  ::testing::StrictMock<MockMusicHandler> handler;
};

TEST_F(MusicCollectionsTest, ChartCollectionHoldsTwoReferencesInsideAndNoneAfterwardsWithoutBeingFreed) {
  FakeMusicChartCollection* charts = nullptr;
  EXPECT_CALL(handler, onMusicChartsResult(_, _, 0))
      .WillOnce(Invoke([&](const char* requestId, RefHolder<MusicChartCollection> result, int32_t) {
        EXPECT_STREQ(requestId, "10");
        // Keeps a raw pointer, which adds no reference and so doesn't disturb the counts. The cast
        // relies on the trigger handing over the fake type, whose counter is readable.
        charts = static_cast<FakeMusicChartCollection*>(result.get());
        EXPECT_EQ(charts->referenceCount, 2) << "the trigger's holder and the argument";
        EXPECT_TRUE(charts->hasReferences());
      }));
  EXPECT_EQ(fireMusic("MusicContentCenterEventHandler_onMusicChartsResult"), kTriggerDelivered);
  ASSERT_NE(charts, nullptr);
  EXPECT_EQ(charts->referenceCount, 0);
  EXPECT_FALSE(charts->hasReferences());
  EXPECT_EQ(charts->chartAt(0)->chartId, 10) << "still readable: reaching zero freed nothing";
  // Reaching zero frees nothing, so without this the collection would leak. It comes last because
  // the checks above still read it.
  delete charts;
}

TEST_F(MusicCollectionsTest, MusicCollectionHoldsTwoReferencesInsideAndNoneAfterwardsWithoutBeingFreed) {
  FakeMusicCollection* music = nullptr;
  EXPECT_CALL(handler, onMusicCollectionResult(_, _, 0))
      .WillOnce(Invoke([&](const char*, RefHolder<MusicCollection> result, int32_t) {
        music = static_cast<FakeMusicCollection*>(result.get());
        EXPECT_EQ(music->referenceCount, 2);
        EXPECT_TRUE(music->hasReferences());
      }));
  EXPECT_EQ(fireMusic("MusicContentCenterEventHandler_onMusicCollectionResult"), kTriggerDelivered);
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->referenceCount, 0);
  EXPECT_EQ(music->itemAt(0)->trackCode, 10);
  delete music;
}

TEST_F(MusicCollectionsTest, HandlerKeepingAHolderKeepsTheCollectionUsable) {
  RefHolder<MusicCollection> kept;
  RefHolder<MusicChartCollection> keptCharts;
  // Copying the holder adds a third reference during the callback. When the trigger's and the
  // argument's are released, the count falls from 3 to 1, the value expected below.
  EXPECT_CALL(handler, onMusicCollectionResult(_, _, _))
      .WillOnce(Invoke([&](const char*, RefHolder<MusicCollection> result, int32_t) { kept = result; }));
  EXPECT_CALL(handler, onMusicChartsResult(_, _, _))
      .WillOnce(
          Invoke([&](const char*, RefHolder<MusicChartCollection> result, int32_t) { keptCharts = result; }));
  EXPECT_EQ(fireMusic("MusicContentCenterEventHandler_onMusicCollectionResult"), kTriggerDelivered);
  EXPECT_EQ(fireMusic("MusicContentCenterEventHandler_onMusicChartsResult"), kTriggerDelivered);

  auto* music = static_cast<FakeMusicCollection*>(kept.get());
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->referenceCount, 1);
  EXPECT_EQ(music->itemCount(), 10);
  EXPECT_STREQ(music->itemAt(3)->title, "10");
  EXPECT_EQ(music->itemAt(3)->highlights[9].endMs, 10);
  auto* charts = static_cast<FakeMusicChartCollection*>(keptCharts.get());
  ASSERT_NE(charts, nullptr);
  EXPECT_EQ(charts->referenceCount, 1);
  EXPECT_STREQ(charts->chartAt(0)->title, "10");

  // The holders must let go before the deletes. They live until the end of the test and would
  // otherwise release their reference on a collection already freed.
  kept.reset(nullptr);
  keptCharts.reset(nullptr);
  EXPECT_EQ(music->referenceCount, 0);
  EXPECT_EQ(charts->referenceCount, 0);
  delete music;
  delete charts;
}

TEST_F(MusicCollectionsTest, HandlerErrorStillLetsGoOfBothReferences) {
  kest::test::LogCapture logs;
  FakeMusicChartCollection* charts = nullptr;
  EXPECT_CALL(handler, onMusicChartsResult(_, _, _))
      .WillOnce(Invoke([&](const char*, RefHolder<MusicChartCollection> result, int32_t) {
        // Saved before the throw, as this is the test's only way to reach the collection for the
        // checks and the delete.
        charts = static_cast<FakeMusicChartCollection*>(result.get());
        throw std::runtime_error("handler failed");
      }));
  // The exception must not leave the trigger: it becomes a failure code and one log record naming
  // the trigger method. Unwinding still destroys both holders, so the count ends at 0 as it does
  // after a normal return.
  EXPECT_EQ(fireMusic("MusicContentCenterEventHandler_onMusicChartsResult"), kTriggerFailed);
  ASSERT_NE(charts, nullptr);
  EXPECT_EQ(charts->referenceCount, 0);
  const auto records = logs.records();
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0].text, "exception: handler failed");
  EXPECT_EQ(records[0].function,
            "tevra::rtc::TriggerIMusicContentCenterEventHandlerEvent::triggerOnMusicChartsResult");
  delete charts;
}

TEST_F(MusicCollectionsTest, EachTriggerCallHandsOverANewCollection) {
  // Both collections stay allocated until they have been compared. Had the first been deleted
  // earlier, the second could land at the same address and look like the same object.
  std::vector<MusicCollection*> seen;
  EXPECT_CALL(handler, onMusicCollectionResult(_, _, _))
      .Times(2)
      .WillRepeatedly(Invoke(
          [&](const char*, RefHolder<MusicCollection> result, int32_t) { seen.push_back(result.get()); }));
  EXPECT_EQ(fireMusic("MusicContentCenterEventHandler_onMusicCollectionResult"), kTriggerDelivered);
  EXPECT_EQ(fireMusic("MusicContentCenterEventHandler_onMusicCollectionResult"), kTriggerDelivered);
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_NE(seen[0], seen[1]);
  for (MusicCollection* collection : seen) delete collection;
}

}  // namespace
}  // namespace tevra::rtc

// KestResetFakeEngine through the loaded harness library: every registration gone, on the engine, its
// sub-objects and every media player, while the objects themselves and their ids stay.
#include <string>
#include <vector>

#include "debug/rtc/sdk/imetadata_observer.h"
#include "tests/harness/harness_library.h"
#include "tests/stress/every_observer.h"

namespace kest::test {
namespace {

// A binding layer's own observer, registered straight on the engine.
class CountingMetadataObserver : public tevra::rtc::IMetadataObserver {
 public:
  int32_t getMaxMetadataSize() override {
    ++calls;
    return 0;
  }
  int calls = 0;
};

std::vector<std::string> everyEvent(const nlohmann::json& list) {
  std::vector<std::string> events;
  for (const auto& family : list["families"]) {
    for (const auto& event : family["events"]) events.push_back(event.get<std::string>());
  }
  return events;
}

bool holdsNothing(tevra::rtc::FakeIMediaPlayer& player) {
  return player.getCustomDataProvider() == nullptr && player.getSourceObserver() == nullptr &&
         player.getAudioPcmFrameSink() == nullptr && player.getVideoFrameObserver() == nullptr &&
         player.getAudioSpectrumObserver() == nullptr;
}

TEST_F(Harness, ResetMakesEveryTriggerAnswerNoObserverAndANewRegistrationIsReached) {
  const EnginePtr engine = newDebugEngine();
  tevra::rtc::FakeIRtcEngine& native = *nativeEngineOf(*engine);
  // Two rounds: the first player's observers are out of the dispatcher's reach once the second exists,
  // yet must be cleared all the same.
  ASSERT_EQ(std::vector<std::string>{}, registerEveryObserver(*engine));
  ASSERT_EQ(std::vector<std::string>{}, registerEveryObserver(*engine));
  const std::vector<std::string> events = everyEvent(nlohmann::json::parse(readText(api.KestListEventsJson)));
  ASSERT_EQ(0, trigger(engine.get(), kJoin));
  ASSERT_EQ(std::vector<std::string>{kJoin}, forwarded);
  const std::size_t players = native.mediaPlayers.size();
  ASSERT_LE(2u, players);
  tevra::rtc::FakeIMediaRecorder* const recorder = native.getMediaRecorder();

  api.KestResetFakeEngine();
  forwarded.clear();
  for (const std::string& event : events)
    EXPECT_EQ(kNoObserver, trigger(engine.get(), event.c_str())) << event;
  EXPECT_EQ(std::vector<std::string>{}, forwarded);
  for (tevra::rtc::FakeIMediaPlayer* player : native.mediaPlayers) EXPECT_TRUE(holdsNothing(*player));

  // Nothing freed, nothing renumbered.
  EXPECT_EQ(players, native.mediaPlayers.size());
  EXPECT_EQ(recorder, native.getMediaRecorder());
  EXPECT_EQ(players + 1,
            nlohmann::json::parse(callApi(*engine, "RtcEngine_createMediaPlayer").result)["result"]);

  CountingMetadataObserver mine;
  native.setMetadataObserver(&mine, 0);
  EXPECT_EQ(0, trigger(engine.get(), kMetadataEvent));
  EXPECT_EQ(1, mine.calls);
  EXPECT_EQ(std::vector<std::string>{}, forwarded) << "the stand-in's old observer was called";
  ASSERT_EQ(0, callApi(*engine, "RtcEngine_registerEventHandler").code);
  EXPECT_EQ(0, trigger(engine.get(), kJoin));
  EXPECT_EQ(std::vector<std::string>{kJoin}, forwarded);
  native.setMetadataObserver(nullptr, 0);
}

// A fake engine of the caller's own is not the process-wide one: the reset leaves it alone.
TEST_F(Harness, ResetLeavesEnginesFromCreateFakeRtcEngineAlone) {
  auto* const own = static_cast<tevra::rtc::FakeIRtcEngine*>(api.CreateFakeRtcEngine());
  CountingMetadataObserver mine;
  own->setMetadataObserver(&mine, 0);
  api.KestReset();
  ApiCallParams params{};
  params.name = kMetadataEvent;
  params.data = "{}";
  EXPECT_EQ(0, api.TriggerEventWithFakeRtcEngine(own, &params));
  EXPECT_EQ(1, mine.calls);
  delete own;
}

}  // namespace
}  // namespace kest::test

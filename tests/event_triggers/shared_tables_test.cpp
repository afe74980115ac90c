// Each family's table is built once per process and then only read: by the listing, by every trigger
// object of the family on any thread, and by calls nested in a callback of the same family.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "debug/rtc/event_triggers/trigger_dispatcher.h"
#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/event_triggers/trigger_iaudioencodedframeobserver_event.h"
#include "debug/rtc/event_triggers/trigger_iaudioframeobserver_event.h"
#include "debug/rtc/event_triggers/trigger_iaudiopcmframesink_event.h"
#include "debug/rtc/event_triggers/trigger_iaudiospectrumobserver_event.h"
#include "debug/rtc/event_triggers/trigger_idirectcdnstreamingeventhandler_event.h"
#include "debug/rtc/event_triggers/trigger_ifaceinfoobserver_event.h"
#include "debug/rtc/event_triggers/trigger_imediaplayercustomdataprovider_event.h"
#include "debug/rtc/event_triggers/trigger_imediaplayersourceobserver_event.h"
#include "debug/rtc/event_triggers/trigger_imediaplayervideoframeobserver_event.h"
#include "debug/rtc/event_triggers/trigger_imediarecorderobserver_event.h"
#include "debug/rtc/event_triggers/trigger_imetadataobserver_event.h"
#include "debug/rtc/event_triggers/trigger_imusiccontentcenter_event.h"
#include "debug/rtc/event_triggers/trigger_irtcengineeventhandler_event.h"
#include "debug/rtc/event_triggers/trigger_irtcengineeventhandlerex_event.h"
#include "debug/rtc/event_triggers/trigger_ivideoencodedframeobserver_event.h"
#include "debug/rtc/event_triggers/trigger_ivideoframeobserver_event.h"
#include "debug/rtc/fakes/fake_irtc_engine.h"
#include "debug/rtc/sdk/irtc_engine_event_handler.h"

namespace tevra::rtc {
namespace {

using ::testing::_;
using ::testing::InSequence;
using ::testing::Invoke;

// onThreads starts this many threads and MeetingHandler waits for this many callbacks, so both
// must use the one constant: with fewer calls than awaited callbacks, each wait would run to its
// limit.
constexpr int kThreads = 4;
// Matches the sixteen trigger types named in expectEveryFamilysObjectsHoldTheSharedTable; a new
// family has to be added to that list and counted here.
constexpr std::size_t kFamilyCount = 16;
// Long enough that a lock shared by two calls shows as a failure rather than a hung test.
constexpr auto kWaitLimit = std::chrono::seconds(10);
// Holds the first build open so that the other threads arrive while it runs.
constexpr auto kBuildDelay = std::chrono::milliseconds(20);

int32_t fire(FakeIRtcEngine& engine, const char* event) {
  ApiCallParams params{};
  params.name = event;
  params.data = "{}";
  return dispatchTriggerEvent(&engine, &params);
}

// Builds a trigger object of each family over no observer; each must hold its family's one table.
template <class... Trigger>
void expectObjectsHoldTheSharedTable() {
  // The pointer parameter carries a type and nothing else: it is null and is not dereferenced, and
  // decltype recovers the trigger class from it. The fold expression below then makes one call per
  // type in the pack.
  const auto expectOne = [](auto* type) {
    using Family = std::remove_pointer_t<decltype(type)>;
    const Family trigger(nullptr);
    // Addresses are compared, not contents, so a second table with the same entries would still
    // fail.
    EXPECT_EQ(trigger.table, &Family::sharedTable()) << typeid(Family).name();
  };
  (expectOne(static_cast<Trigger*>(nullptr)), ...);
}

// Wraps the template and its type list in a plain function that can be handed to onThreads.
void expectEveryFamilysObjectsHoldTheSharedTable() {
  expectObjectsHoldTheSharedTable<
      TriggerIRtcEngineEventHandlerEvent, TriggerIRtcEngineEventHandlerExEvent,
      TriggerIDirectCdnStreamingEventHandlerEvent, TriggerIAudioSpectrumObserverEvent,
      TriggerIAudioPcmFrameSinkEvent, TriggerIMediaPlayerVideoFrameObserverEvent,
      TriggerIMediaPlayerCustomDataProviderEvent, TriggerIMediaPlayerSourceObserverEvent,
      TriggerIMediaRecorderObserverEvent, TriggerIMetadataObserverEvent,
      TriggerIMusicContentCenterEventHandlerEvent, TriggerIVideoEncodedFrameObserverEvent,
      TriggerIVideoFrameObserverEvent, TriggerIAudioEncodedFrameObserverEvent,
      TriggerIAudioFrameObserverEvent, TriggerIFaceInfoObserverEvent>();
}

// Each thread runs its own copy of the callable, but locals captured by reference are shared
// between the copies. All threads are joined before the return, so such locals outlive their use.
void onThreads(const std::function<void()>& work) {
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(work);
  for (std::thread& thread : threads) thread.join();
}

TEST(SharedTriggerTablesTest, TriggerObjectsAndTheListingNeverBuildAFamilysTableTwice) {
  onThreads(expectEveryFamilysObjectsHoldTheSharedTable);
  // The count covers the whole process and may include tables that other tests built, such as the
  // probe table below. Hence "at least 16" here, and an exact comparison with this snapshot at the
  // end.
  const std::size_t built = builtTriggerTables();
  EXPECT_GE(built, kFamilyCount);

  EXPECT_EQ(listTriggerFamilies().size(), kFamilyCount);
  onThreads(expectEveryFamilysObjectsHoldTheSharedTable);
  EXPECT_EQ(builtTriggerTables(), built) << "a table was built again";
}

// Stands at namespace scope because addProbeEvents is passed as a template argument and so cannot
// capture a local counter.
std::atomic<int> gProbeBuilds{0};

int32_t deliverProbe(void*, const char*, uint64_t, std::string&) { return kTriggerDelivered; }

// Counts before it sleeps: a second thread that got into the build during the 20 ms would raise
// the count to 2.
void addProbeEvents(TriggerTable& events) {
  gProbeBuilds.fetch_add(1);
  std::this_thread::sleep_for(kBuildDelay);
  events.add("Probe_onEvent", &deliverProbe);
}

TEST(SharedTriggerTablesTest, ThreadsReachingAFamilyFirstTogetherGetOneTable) {
  // The threads spin on this flag until all of them have been started, so that they reach the
  // table at nearly the same moment.
  std::atomic<bool> start{false};
  std::vector<const TriggerTable*> seen(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value, since the loop changes it while earlier threads may still be
    // reading it.
    threads.emplace_back([&, i] {
      while (!start.load()) std::this_thread::yield();
      // Each thread writes its own element, so the vector needs no lock, and the joins make the
      // writes visible to the checks. This function as template argument gives the test a table
      // that no other test in the file reaches first.
      seen[i] = &sharedTriggerTable<&addProbeEvents>(1);
    });
  }
  start.store(true);
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(gProbeBuilds.load(), 1);
  // Equality with the first element would also hold if all were null, which the next check rules
  // out.
  for (const TriggerTable* table : seen) EXPECT_EQ(table, seen.front());
  ASSERT_NE(seen.front(), nullptr);
  std::string result;
  EXPECT_EQ(seen.front()->run("Probe_onEvent", nullptr, "{}", 2, result), kTriggerDelivered);
}

class MockEventHandler : public IRtcEngineEventHandlerEx {
 public:
  MOCK_METHOD(void, onJoinChannelSuccess, (const char*, uint32_t, int32_t), (override));
  MOCK_METHOD(void, onLeaveChannel, (const RtcStats&), (override));
  MOCK_METHOD(void, onUserJoined, (uint32_t, int32_t), (override));
};

TEST(SharedTriggerTablesTest, CallbackFiresTwoEventsOfItsOwnFamily) {
  FakeIRtcEngine engine;
  ::testing::StrictMock<MockEventHandler> handler;
  engine.setEventHandler(&handler);
  InSequence order;
  // The two inner events are fired while the outer call is still on the stack. A plain mutex held
  // around the callback would block here, and the sequence requires both inner callbacks to come
  // after the outer one has begun.
  EXPECT_CALL(handler, onJoinChannelSuccess(_, _, _)).WillOnce(Invoke([&] {
    EXPECT_EQ(fire(engine, "RtcEngineEventHandler_onLeaveChannel"), kTriggerDelivered);
    EXPECT_EQ(fire(engine, "RtcEngineEventHandler_onUserJoined"), kTriggerDelivered);
  }));
  EXPECT_CALL(handler, onLeaveChannel(_));
  EXPECT_CALL(handler, onUserJoined(_, _));
  EXPECT_EQ(fire(engine, "RtcEngineEventHandler_onJoinChannelSuccess"), kTriggerDelivered);
}

// Each callback waits until every thread's callback has begun: calls that shared a lock would run them one
// at a time and the first would wait in vain.
class MeetingHandler : public IRtcEngineEventHandlerEx {
 public:
  void onJoinChannelSuccess(const char*, uint32_t, int32_t) override {
    // The lock guards inside_ and is given up while wait_for sleeps, which lets the other
    // callbacks enter and be counted.
    std::unique_lock<std::mutex> guard(lock_);
    ++inside_;
    arrived_.notify_all();
    // The predicate is checked again on every wake-up. With four threads the first three callbacks
    // wait, and the fourth raises the count to 4 and wakes them. A wait that times out adds
    // nothing to met.
    if (arrived_.wait_for(guard, kWaitLimit, [this] { return inside_ == kThreads; })) ++met;
  }

  std::atomic<int> met{0};

 private:
  std::mutex lock_;
  std::condition_variable arrived_;
  // Rises and is not reset, so one handler object serves a single round of kThreads calls.
  int inside_ = 0;
};

TEST(SharedTriggerTablesTest, CallsOfOneFamilyOnOneEngineRunTheirCallbacksTogether) {
  FakeIRtcEngine engine;
  MeetingHandler handler;
  engine.setEventHandler(&handler);
  std::atomic<int> delivered{0};
  onThreads([&] {
    if (fire(engine, "RtcEngineEventHandler_onJoinChannelSuccess") == kTriggerDelivered) ++delivered;
  });
  // A callback whose wait timed out still returns normally and counts as delivered, so this check
  // alone would not show that the callbacks overlapped; the count in met does.
  EXPECT_EQ(delivered.load(), kThreads);
  EXPECT_EQ(handler.met.load(), kThreads);
}

}  // namespace
}  // namespace tevra::rtc

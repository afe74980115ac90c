// Threads triggering every family on one engine whose observers were registered beforehand, while others
// record mocks and call through debug engines; separate engines, each set up and triggered by a thread of
// its own; and the harness library's journal recording all of that while another thread reads and clears
// it. The library locks nothing but its mock table and its journal, so this is clean only as long as
// triggers merely read what registration wrote before the threads started. The exports here are the
// harness library's, so every call and trigger is journaled.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "debug/kest_harness.h"
#include "debug/rtc/event_triggers/trigger_dispatcher.h"
#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/fakes/fake_irtc_engine.h"
#include "tests/stress/every_observer.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace kest {
namespace {

constexpr int kTriggerThreads = 4;
constexpr int kApiThreads = 2;
constexpr int kRounds = 3;
constexpr int kApiRounds = 200;
constexpr char kData[] = "{}";
constexpr char kPlainApi[] = "RtcEngine_queryHardwareEncoderAvailable";
constexpr int32_t kOnceCode = 1;
constexpr int kCallsPerApiRound = 2;

std::atomic<long> gForwarded{0};

void countEvent(void*, const char*, const char*) { gForwarded.fetch_add(1, std::memory_order_relaxed); }

struct EngineDeleter {
  void operator()(IApiEngineBase* engine) const { delete engine; }
};
using EnginePtr = std::unique_ptr<IApiEngineBase, EngineDeleter>;

// Every event of every family, in the dispatcher's order.
std::vector<std::string> everyEvent() {
  std::vector<std::string> events;
  for (const auto& family : tevra::rtc::listTriggerFamilies()) {
    events.insert(events.end(), family.events.begin(), family.events.end());
  }
  return events;
}

// Fires every event `kRounds` times on `engine`; the number of calls that did not deliver.
int fireEveryEvent(void* engine, const std::vector<std::string>& events) {
  int undelivered = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (const std::string& event : events) {
      ApiCallParams params{};
      params.name = event.c_str();
      params.data = kData;
      if (TriggerEventWithFakeRtcEngine(engine, &params) != tevra::rtc::kTriggerDelivered) ++undelivered;
    }
  }
  return undelivered;
}

// Mocks names of its own and calls them through a debug engine of its own; the number of wrong answers.
int mockAndCall(int thread) {
  const EnginePtr debug{CreateDebugApiEngine()};
  int wrong = 0;
  std::string result;
  for (int round = 0; round < kApiRounds; ++round) {
    const std::string own = "stress_own_" + std::to_string(thread) + "_" + std::to_string(round);
    const int32_t code = thread * kApiRounds + round;
    MockApiReturnCode(own.c_str(), code);
    // An API the stand-in does not know fails, and a failure is never mocked over nor takes a queued mock.
    KestMockApiReturnCodeOnce(own.c_str(), kOnceCode);
    if (test::callApi(*debug, own.c_str(), kData, result) >= 0) ++wrong;
    if (KestPendingOnceMocks(own.c_str()) != 1) ++wrong;
    KestClearMock(own.c_str());
    MockApiReturnCode(kPlainApi, code);
    if (test::callApi(*debug, kPlainApi, kData, result) < 0) ++wrong;
  }
  return wrong;
}

// The sequence number of the newest journal entry (0 when the journal is empty).
uint64_t newestSeq() {
  std::string text(static_cast<std::size_t>(KestJournalJson(nullptr, 0)) + 1, '\0');
  KestJournalJson(text.data(), static_cast<int32_t>(text.size()));
  const auto journal = nlohmann::json::parse(text.c_str());
  return journal["entries"].empty() ? 0 : journal["entries"].back()["seq"].get<uint64_t>();
}

// Reads and clears the journal until `done`; the number of reads that were not whole JSON texts with
// sequence numbers in order.
int readAndClear(const std::atomic<bool>& done) {
  int bad = 0;
  while (!done.load()) {
    // Entries may arrive between the two reads: a cut text is fine, as long as it says so.
    std::string text(static_cast<std::size_t>(KestJournalJson(nullptr, 0)) + 1, '\0');
    const int32_t length = KestJournalJson(text.data(), static_cast<int32_t>(text.size()));
    if (length >= static_cast<int32_t>(text.size())) continue;
    const auto journal = nlohmann::json::parse(text.c_str(), nullptr, false);
    if (journal.is_discarded()) {
      ++bad;
      continue;
    }
    const auto& entries = journal["entries"];
    for (std::size_t index = 1; index < entries.size(); ++index) {
      if (entries[index]["seq"].get<uint64_t>() <= entries[index - 1]["seq"].get<uint64_t>()) ++bad;
    }
    KestJournalSize();
    KestJournalClear();
  }
  return bad;
}

class Stress : public ::testing::Test {
 protected:
  void SetUp() override { TevraWrapperSetEventSink(&countEvent, nullptr); }
  void TearDown() override { TevraWrapperSetEventSink(nullptr, nullptr); }

  const std::vector<std::string> events = everyEvent();
};

TEST_F(Stress, EveryFamilyOnOneEngineWhileOthersMockAndCall) {
  std::unique_ptr<tevra::rtc::FakeIRtcEngine> engine(
      static_cast<tevra::rtc::FakeIRtcEngine*>(CreateFakeRtcEngine()));
  const EnginePtr registrar{CreateKestApiEngine(engine.get())};
  ASSERT_EQ(std::vector<std::string>{}, test::registerEveryObserver(*registrar));
  const long forwardedBefore = gForwarded.load();

  std::vector<int> undelivered(kTriggerThreads);
  std::vector<int> wrong(kApiThreads);
  std::vector<std::thread> threads;
  threads.reserve(kTriggerThreads + kApiThreads);
  for (int index = 0; index < kTriggerThreads; ++index) {
    threads.emplace_back([&, index] { undelivered[index] = fireEveryEvent(engine.get(), events); });
  }
  for (int index = 0; index < kApiThreads; ++index) {
    threads.emplace_back([&, index] { wrong[index] = mockAndCall(index); });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(std::vector<int>(kTriggerThreads, 0), undelivered);
  EXPECT_EQ(std::vector<int>(kApiThreads, 0), wrong);
  // Every delivery reached a forwarder; the spectrum family reaches two of them.
  EXPECT_GE(gForwarded.load() - forwardedBefore,
            static_cast<long>(events.size()) * kTriggerThreads * kRounds);
}

// Every call and trigger takes one sequence number, however the threads interleave, while a reader reads
// and clears the journal under them.
TEST_F(Stress, JournalRecordsConcurrentCallsAndTriggersWhileReadAndCleared) {
  std::unique_ptr<tevra::rtc::FakeIRtcEngine> engine(
      static_cast<tevra::rtc::FakeIRtcEngine*>(CreateFakeRtcEngine()));
  const EnginePtr registrar{CreateKestApiEngine(engine.get())};
  ASSERT_EQ(std::vector<std::string>{}, test::registerEveryObserver(*registrar));
  const EnginePtr marker{CreateDebugApiEngine()};
  std::string result;
  test::callApi(*marker, kPlainApi, kData, result);
  const uint64_t seqBefore = newestSeq();
  ASSERT_LT(0u, seqBefore);

  std::atomic<bool> done{false};
  int badReads = 0;
  std::thread reader([&] { badReads = readAndClear(done); });
  std::vector<int> undelivered(kTriggerThreads);
  std::vector<int> wrong(kApiThreads);
  std::vector<std::thread> threads;
  for (int index = 0; index < kTriggerThreads; ++index) {
    threads.emplace_back([&, index] { undelivered[index] = fireEveryEvent(engine.get(), events); });
  }
  for (int index = 0; index < kApiThreads; ++index) {
    threads.emplace_back([&, index] { wrong[index] = mockAndCall(index); });
  }
  for (std::thread& thread : threads) thread.join();
  done.store(true);
  reader.join();

  EXPECT_EQ(0, badReads);
  EXPECT_EQ(std::vector<int>(kTriggerThreads, 0), undelivered);
  EXPECT_EQ(std::vector<int>(kApiThreads, 0), wrong);
  test::callApi(*marker, kPlainApi, kData, result);
  const uint64_t recorded = static_cast<uint64_t>(events.size()) * kTriggerThreads * kRounds +
                            static_cast<uint64_t>(kApiThreads) * kApiRounds * kCallsPerApiRound;
  EXPECT_EQ(seqBefore + recorded + 1, newestSeq());
}

TEST_F(Stress, SeparateEnginesSetUpAndTriggeredFromSeparateThreads) {
  std::vector<std::vector<std::string>> failedRegistrations(kTriggerThreads);
  std::vector<int> undelivered(kTriggerThreads);
  std::vector<std::thread> threads;
  threads.reserve(kTriggerThreads);
  for (int index = 0; index < kTriggerThreads; ++index) {
    threads.emplace_back([&, index] {
      std::unique_ptr<tevra::rtc::FakeIRtcEngine> engine(
          static_cast<tevra::rtc::FakeIRtcEngine*>(CreateFakeRtcEngine()));
      const EnginePtr registrar{CreateKestApiEngine(engine.get())};
      failedRegistrations[index] = test::registerEveryObserver(*registrar);
      undelivered[index] = fireEveryEvent(engine.get(), events);
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(std::vector<std::vector<std::string>>(kTriggerThreads), failedRegistrations);
  EXPECT_EQ(std::vector<int>(kTriggerThreads, 0), undelivered);
}

}  // namespace
}  // namespace kest

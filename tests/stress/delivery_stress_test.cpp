// Callbacks on the delivery thread while several threads trigger, register and unregister the observer
// through a debug engine, reset the engine and record mocks: every queued trigger ends in exactly one
// delivery (delivered or, when its observer had gone, not), and every delivered one reaches the binding
// layer exactly once. Under ThreadSanitizer this also proves the registration lock covers the fake engine's
// slots against the delivery thread's lookups.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "debug/kest_harness.h"
#include "tests/stress/every_observer.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace kest {
namespace {

constexpr int kTriggerThreads = 3;
constexpr int kTriggersPerThread = 300;
constexpr int kRegistrationRounds = 300;
constexpr int kResetEvery = 50;
constexpr int kMockRounds = 200;
constexpr int32_t kJournalLimit = 100000;
constexpr int32_t kWaitMs = 60000;
constexpr int32_t kNoObserver = -7;
constexpr char kOffline[] = "RtcEngineEventHandler_onUserOffline";
constexpr char kJoin[] = "RtcEngineEventHandler_onJoinChannelSuccess";

struct EngineDeleter {
  void operator()(IApiEngineBase* engine) const { delete engine; }
};
using EnginePtr = std::unique_ptr<IApiEngineBase, EngineDeleter>;

// What reached the binding layer's sink, from the delivery thread.
struct Received {
  std::mutex lock;
  std::multiset<uint32_t> offlineUids;
  int joins = 0;
  std::set<std::thread::id> threads;
};

void receive(void* user, const char* event, const char* json) {
  auto& received = *static_cast<Received*>(user);
  const std::lock_guard<std::mutex> guard(received.lock);
  received.threads.insert(std::this_thread::get_id());
  if (std::string(event) == kOffline) {
    received.offlineUids.insert(nlohmann::json::parse(json)["uid"].get<uint32_t>());
  } else {
    ++received.joins;
  }
}

// One thread's triggers: an offline user of a uid of its own, or a join; the uids whose trigger answered 0
// (queued) and the number of queued joins. Any answer but 0 and -7 (no observer at trigger time) is wrong.
struct Fired {
  std::vector<uint32_t> queuedUids;
  int queuedJoins = 0;
  int wrong = 0;
};

Fired fire(IApiEngineBase* engine, int thread) {
  Fired fired;
  for (int index = 0; index < kTriggersPerThread; ++index) {
    ApiCallParams params{};
    int32_t code = 0;
    const auto uid = static_cast<uint32_t>(thread * kTriggersPerThread + index + 1);
    const std::string arguments = "{\"uid\":" + std::to_string(uid) + "}";
    if (index % 2 == 0) {
      params.name = kOffline;
      params.data = arguments.c_str();
      code = KestTriggerEventWithArguments(engine, &params);
      if (code == 0) fired.queuedUids.push_back(uid);
    } else {
      params.name = kJoin;
      params.data = "{}";
      code = TriggerEventWithFakeApiEngine(engine, &params);
      if (code == 0) ++fired.queuedJoins;
    }
    if (code != 0 && code != kNoObserver) ++fired.wrong;
  }
  return fired;
}

std::string journalText() {
  std::string text(static_cast<std::size_t>(KestJournalJson(nullptr, 0)) + 1, '\0');
  KestJournalJson(text.data(), static_cast<int32_t>(text.size()));
  return text.c_str();
}

// A journal that keeps every entry, the sink set, the event handler registered through `engine`, and
// callbacks on the delivery thread.
void startThreaded(Received& received, IApiEngineBase& engine) {
  KestReset();
  ASSERT_EQ(0, KestJournalSetLimit(kJournalLimit));
  TevraWrapperSetEventSink(&receive, &received);
  std::string result;
  ASSERT_EQ(0, test::callApi(engine, "RtcEngine_registerEventHandler", "{}", result));
  ASSERT_EQ(0, KestSetDeliveryMode(KEST_DELIVER_ON_ENGINE_THREAD));
}

TEST(DeliveryStress, EveryQueuedTriggerEndsInExactlyOneDeliveryWhileObserversComeAndGo) {
  Received received;
  const EnginePtr engine{CreateDebugApiEngine()};
  startThreaded(received, *engine);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());

  std::vector<Fired> fired(kTriggerThreads);
  int failedRegistrations = 0;
  int wrongMocks = 0;
  std::vector<std::thread> threads;
  for (int index = 0; index < kTriggerThreads; ++index) {
    threads.emplace_back([&, index] {
      const EnginePtr own{CreateDebugApiEngine()};
      fired[index] = fire(own.get(), index);
    });
  }
  threads.emplace_back([&] {
    const EnginePtr own{CreateDebugApiEngine()};
    std::string text;
    for (int round = 0; round < kRegistrationRounds; ++round) {
      if (round % kResetEvery == 0) KestResetFakeEngine();
      const char* api =
          round % 2 == 0 ? "RtcEngine_unregisterEventHandler" : "RtcEngine_registerEventHandler";
      if (test::callApi(*own, api, "{}", text) != 0) ++failedRegistrations;
    }
  });
  threads.emplace_back([&] {
    const EnginePtr own{CreateDebugApiEngine()};
    std::string text;
    for (int round = 0; round < kMockRounds; ++round) {
      KestMockApiReturnCodeOnce("RtcEngine_queryHardwareEncoderAvailable", round);
      if (test::callApi(*own, "RtcEngine_queryHardwareEncoderAvailable", "{}", text) != round) ++wrongMocks;
    }
  });
  for (std::thread& thread : threads) thread.join();
  ASSERT_EQ(0, KestWaitForDeliveries(kWaitMs));
  EXPECT_EQ(0, KestPendingDeliveries());
  ASSERT_EQ(0, KestSetDeliveryMode(KEST_DELIVER_ON_CALLER));
  TevraWrapperSetEventSink(nullptr, nullptr);
  EXPECT_EQ(0, failedRegistrations);
  EXPECT_EQ(0, wrongMocks);

  std::multiset<uint32_t> queuedUids;
  int queuedJoins = 0;
  for (const Fired& one : fired) {
    EXPECT_EQ(0, one.wrong);
    queuedUids.insert(one.queuedUids.begin(), one.queuedUids.end());
    queuedJoins += one.queuedJoins;
  }
  ASSERT_LT(0u, queuedUids.size()) << "nothing was queued: the handler was never registered when triggered";

  // Every queued trigger has one delivery entry; the delivered ones reached the sink exactly once.
  const auto journal = nlohmann::json::parse(journalText());
  ASSERT_EQ(0, journal["dropped"]);
  std::map<uint64_t, std::string> queued;  // delivery number -> event
  std::map<uint64_t, int> ends;
  std::multiset<uint32_t> deliveredUids;
  std::map<uint64_t, uint32_t> uidOf;
  int deliveredJoins = 0;
  for (const auto& entry : journal["entries"]) {
    if (entry["kind"] == "trigger" && entry.contains("delivery")) {
      const auto number = entry["delivery"].get<uint64_t>();
      queued[number] = entry["name"].get<std::string>();
      if (entry["name"] == kOffline) {
        uidOf[number] = nlohmann::json::parse(entry["data"].get<std::string>())["uid"].get<uint32_t>();
      }
    } else if (entry["kind"] == "delivery") {
      const auto number = entry["delivery"].get<uint64_t>();
      ++ends[number];
      EXPECT_TRUE(entry["outcome"] == "delivered" || entry["outcome"] == "observerGone") << entry;
      if (entry["outcome"] != "delivered") continue;
      if (entry["name"] == kOffline) {
        deliveredUids.insert(uidOf.at(number));
      } else {
        ++deliveredJoins;
      }
    }
  }
  EXPECT_EQ(queuedUids.size() + static_cast<std::size_t>(queuedJoins), queued.size());
  EXPECT_EQ(queued.size(), ends.size());
  for (const auto& [number, count] : ends) {
    EXPECT_EQ(1, count) << "delivery " << number;
    EXPECT_EQ(1u, queued.count(number)) << "delivery " << number << " was never queued";
  }
  const std::lock_guard<std::mutex> guard(received.lock);
  EXPECT_EQ(deliveredUids, received.offlineUids);
  EXPECT_EQ(deliveredJoins, received.joins);
  EXPECT_LE(received.threads.size(), 1u);
  KestReset();
}

// Threads call an API whose rules emit callbacks with the call's uid, some delayed, while another adds and
// removes rules of other APIs and another advances the manual clock: every emitted trigger belongs to a call
// and ends in exactly one delivery, and every delivered one reached the sink once with its call's uid.
TEST(DeliveryStress, EveryEmittedDeliveryEndsExactlyOnceWhileRulesChangeAndTheClockAdvances) {
  constexpr int kCallThreads = 2;
  constexpr int kCallsPerThread = 200;
  constexpr int kRuleRounds = 200;
  constexpr int kAdvances = 300;
  Received received;
  const EnginePtr engine{CreateDebugApiEngine()};
  startThreaded(received, *engine);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_EQ(0, KestSetClock(KEST_MANUAL_CLOCK));
  ASSERT_LT(0, KestAddRule(R"({"api":"RtcEngine_enterChannel","when":{"channel":"now"},
      "emit":[{"event":"RtcEngineEventHandler_onUserOffline","args":{"uid":"{{data.localUid}}"}}]})"));
  ASSERT_LT(0, KestAddRule(R"({"api":"RtcEngine_enterChannel","when":{"channel":"later"},
      "emit":[{"event":"RtcEngineEventHandler_onUserOffline","args":{"uid":"{{data.localUid}}"},"delayMs":7}]})"));

  std::vector<std::thread> threads;
  std::atomic<int> failedCalls{0};
  for (int thread = 0; thread < kCallThreads; ++thread) {
    threads.emplace_back([&, thread] {
      const EnginePtr own{CreateDebugApiEngine()};
      std::string text;
      for (int index = 0; index < kCallsPerThread; ++index) {
        const int uid = thread * kCallsPerThread + index + 1;
        const std::string data = std::string(R"({"channel":")") + (index % 2 == 0 ? "now" : "later") +
                                 R"(","localUid":)" + std::to_string(uid) + "}";
        if (test::callApi(*own, "RtcEngine_enterChannel", data.c_str(), text) != 0) ++failedCalls;
      }
    });
  }
  threads.emplace_back([] {
    for (int round = 0; round < kRuleRounds; ++round) {
      const std::string rule = R"({"api":"RtcEngine_other)" + std::to_string(round % 7) + R"(","code":1})";
      const int32_t id = KestAddRule(rule.c_str());
      if (round % 3 != 0) KestRemoveRule(id);
      if (round % 50 == 0) KestRulesJson(nullptr, 0);
    }
  });
  threads.emplace_back([] {
    for (int round = 0; round < kAdvances; ++round) KestAdvanceClock(1);
  });
  for (std::thread& thread : threads) thread.join();
  ASSERT_GE(KestAdvanceClock(1000), 0);
  ASSERT_EQ(0, KestWaitForDeliveries(kWaitMs));
  ASSERT_EQ(0, KestSetClock(KEST_REAL_CLOCK));
  ASSERT_EQ(0, KestSetDeliveryMode(KEST_DELIVER_ON_CALLER));
  TevraWrapperSetEventSink(nullptr, nullptr);
  EXPECT_EQ(0, failedCalls.load());

  const auto journal = nlohmann::json::parse(journalText());
  ASSERT_EQ(0, journal["dropped"]);
  std::map<uint64_t, uint32_t> callUid;     // call seq -> its uid
  std::map<uint64_t, uint32_t> queuedUid;   // delivery number -> its call's uid
  std::map<uint64_t, int> ends;
  std::multiset<uint32_t> deliveredUids;
  for (const auto& entry : journal["entries"]) {
    if (entry["kind"] == "call" && entry["name"] == "RtcEngine_enterChannel") {
      callUid[entry["seq"].get<uint64_t>()] =
          nlohmann::json::parse(entry["data"].get<std::string>())["localUid"].get<uint32_t>();
    } else if (entry["kind"] == "trigger") {
      ASSERT_TRUE(entry.contains("causedBy")) << entry;
      ASSERT_EQ(1u, callUid.count(entry["causedBy"].get<uint64_t>())) << "an emit before its call: " << entry;
      ASSERT_EQ(0, entry["code"]) << entry;
      queuedUid[entry["delivery"].get<uint64_t>()] = callUid.at(entry["causedBy"].get<uint64_t>());
    } else if (entry["kind"] == "delivery") {
      const auto number = entry["delivery"].get<uint64_t>();
      ++ends[number];
      EXPECT_EQ("delivered", entry["outcome"]) << entry;
      deliveredUids.insert(queuedUid.at(number));
    }
  }
  EXPECT_EQ(static_cast<std::size_t>(kCallThreads * kCallsPerThread), callUid.size());
  EXPECT_EQ(callUid.size(), queuedUid.size()) << "one emit per call";
  EXPECT_EQ(queuedUid.size(), ends.size());
  for (const auto& [number, count] : ends) EXPECT_EQ(1, count) << "delivery " << number;
  const std::lock_guard<std::mutex> guard(received.lock);
  EXPECT_EQ(deliveredUids, received.offlineUids);
  KestReset();
}

}  // namespace
}  // namespace kest

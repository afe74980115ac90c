// The installed C++ layer as a consumer's GoogleTest suite uses it: the fixture's engine and recorder, calls
// and mocks, triggers with the test's arguments, the named codes, the journal as structs, and what the
// fixture prints when a test fails (DISABLED_, run on its own by the install test, which expects it to fail).
#include <dlfcn.h>
#include <kest/gtest.hpp>
#include <kest/kest.hpp>
#include <kest/tevra/irtc_engine.h>

#include <stdexcept>
#include <string>

namespace {

constexpr char kJoin[] = "RtcEngineEventHandler_onJoinChannelSuccess";
constexpr char kQuery[] = "RtcEngine_queryHardwareEncoderAvailable";
constexpr char kStandIn[] = "libTevraRtcWrapper.so";

bool loaded(const char* library) {
  void* const handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}

class Consumer : public kest::testing::Test {
 protected:
  void initialize() { ASSERT_EQ(engine.call("RtcEngine_initialize", {{"appId", "consumer"}}).code, 0); }
};

TEST_F(Consumer, RunsWithTheBindingLibraryThePackageNames) {
  EXPECT_TRUE(loaded(KEST_EXPECTED_BINDING));
  if (std::string(KEST_EXPECTED_BINDING) != kStandIn) {
    EXPECT_FALSE(loaded(kStandIn));
  }
  EXPECT_TRUE(events.available());
}

TEST_F(Consumer, TriggersReachTheBindingsObserversWithTheTestsArguments) {
  initialize();
  const kest::TriggerResult fired = engine.trigger(kJoin, {{"uid", 42}, {"channel", "room"}});
  ASSERT_EQ(fired.code, kest::kDelivered) << fired;
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events.last().name, kJoin);
  EXPECT_EQ(events.last().args()["uid"], 42);
  EXPECT_EQ(events.last().args()["channel"], "room");

  // The fixed values, with no arguments.
  ASSERT_EQ(engine.trigger(kJoin).code, kest::kDelivered);
  EXPECT_EQ(events.named(kJoin).back().args()["uid"], 10);
}

TEST_F(Consumer, TheNativeEngineIsTheFakeEngineTheBindingDrives) {
  initialize();
  void* const native = engine.nativeEngine();
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native, kest::DebugEngine().nativeEngine()) << "every debug engine drives the process-wide one";
  ApiCallParams params{};
  params.name = kJoin;
  params.data = "{}";
  EXPECT_EQ(TriggerEventWithFakeRtcEngine(native, &params), kest::kDelivered);
  EXPECT_EQ(events.named(kJoin).size(), 1u);
  // The SDK's interface, whose capability queries the fake answers "supported".
  EXPECT_EQ(static_cast<tevra::rtc::IRtcEngineEx*>(native)->queryCameraZoomSupported(), 1);
}

TEST_F(Consumer, MockedCallsAndTheJournalAsStructs) {
  kest::mockCode(kQuery, 42);
  kest::mockResultOnce(kQuery, R"({"result":true})");
  const kest::CallResult once = engine.call(kQuery);
  EXPECT_EQ(once.code, 0);
  EXPECT_EQ(once.json()["result"], true);
  EXPECT_EQ(engine.call(kQuery).code, 42);
  EXPECT_EQ(engine.trigger(kJoin, {{"uid", 1}}).code, kest::kNoObserver);

  const kest::Journal journal = kest::journal();
  ASSERT_EQ(journal.entries.size(), 3u);
  EXPECT_EQ(journal.dropped, 0);
  const kest::JournalEntry& first = journal.entries[0];
  EXPECT_EQ(first.kind, "call");
  EXPECT_EQ(first.name, kQuery);
  EXPECT_EQ(first.mock, "resultOnce");
  EXPECT_EQ(first.realCode, 0);
  EXPECT_EQ(journal.entries[1].mock, "code");
  EXPECT_EQ(journal.entries[1].code, 42);
  EXPECT_LT(first.seq, journal.entries[1].seq);
  const kest::JournalEntry& trigger = journal.entries[2];
  EXPECT_EQ(trigger.kind, "trigger");
  EXPECT_TRUE(trigger.arguments);
  EXPECT_EQ(trigger.code, kest::kNoObserver);
  EXPECT_EQ(trigger.engine, first.engine);
  EXPECT_FALSE(trigger.realCode.has_value());
}

// The fixture poisons what callbacks were handed (the stand-in reads every value inside its callbacks, so it
// forwards them whole), and the journal tells how long a callback ran.
TEST_F(Consumer, PoisoningIsOnAndTheJournalTimesCallbacks) {
  EXPECT_TRUE(kest::poison());
  initialize();
  ASSERT_EQ(engine.trigger(kJoin, {{"channel", "room"}}).code, kest::kDelivered);
  EXPECT_EQ(events.last().args()["channel"], "room");
  const kest::Journal journal = kest::journal();
  ASSERT_EQ(journal.entries.size(), 2u);
  EXPECT_FALSE(journal.entries[0].callbackUs.has_value()) << "a call runs no callback of the binding's";
  EXPECT_EQ(journal.entries[1].kind, "trigger");
  EXPECT_TRUE(journal.entries[1].callbackUs.has_value()) << journal.entries[1].raw;
}

class Unpoisoned : public kest::testing::Test {
 protected:
  Unpoisoned() : Test(kest::testing::Poisoning::kOff) {}
};

TEST_F(Unpoisoned, AFixtureMayLeavePoisoningOff) { EXPECT_FALSE(kest::poison()); }

// Nothing registered: the reset after every earlier test cleared what they registered.
TEST_F(Consumer, RulesAnswerAndEmitOnAClockTheTestMoves) {
  engine.call("RtcEngine_initialize", nlohmann::json::object());
  const int32_t rule = kest::addRule({{"api", "RtcEngine_enterChannel"},
                                      {"when", {{"channel", "lobby"}}},
                                      {"code", -5},
                                      {"emit", {{{"event", "RtcEngineEventHandler_onConnectionLost"}, {"delayMs", 30000}}}}});
  ASSERT_EQ(0, KestSetDeliveryMode(KEST_DELIVER_ON_ENGINE_THREAD));
  kest::setClock(kest::Clock::kManual);
  EXPECT_EQ(-5, engine.call("RtcEngine_enterChannel", {{"channel", "lobby"}}).code);
  EXPECT_EQ(0, kest::advance(29999));
  EXPECT_EQ(1, kest::advance(1));
  EXPECT_EQ(std::optional<int32_t>(1), kest::waitFor({{"kind", "delivery"}, {"rule", rule}}));
  EXPECT_EQ(std::nullopt, kest::waitFor({{"kind", "call"}, {"name", "RtcEngine_leaveChannel"}}, 1, 0));
  EXPECT_THROW(kest::addRule({{"api", "RtcEngine_enterChannel"}}), std::invalid_argument);
}

TEST_F(Consumer, NamedTriggerCodes) {
  EXPECT_EQ(engine.trigger(kJoin).code, kest::kNoObserver);
  initialize();
  const struct {
    const char* event;
    const char* text;
    int32_t code;
  } cases[] = {
      {kJoin, "{}", kest::kDelivered},
      {"RtcEngineEventHandler_onNoSuchCallback", "{}", kest::kNotHandled},
      {kJoin, "{", kest::kFailed},
      {"NoSuchFamily_onNothing", "{}", kest::kUnknownEvent},
  };
  for (const auto& c : cases) {
    const kest::TriggerResult fired = engine.triggerText(c.event, c.text);
    EXPECT_EQ(fired.code, c.code) << c.event << " " << c.text;
    EXPECT_EQ(fired.text, kest::triggerCodeName(c.code));
  }
}

TEST_F(Consumer, RefusesWhatWouldSilentlyDoLess) {
  // A raw text passed where a JSON object is taken would become a JSON string.
  EXPECT_THROW(engine.call(kQuery, "{}"), std::invalid_argument);
  EXPECT_THROW(engine.trigger(kJoin, nlohmann::json::array({42})), std::invalid_argument);
  EXPECT_THROW(engine.trigger(std::string("RtcEngineEventHandler_\0x", 24)), std::invalid_argument);
  EXPECT_THROW(kest::mockResult(kQuery, std::string("a\0b", 3)), std::invalid_argument);
  EXPECT_THROW(kest::mockResult(kQuery, std::string(kest::kResultCapacity, 'x')), std::length_error);
  EXPECT_EQ(kest::journal().entries.size(), 0u) << "nothing reached the library";
}

TEST_F(Consumer, DISABLED_FailsToShowTheJournal) {
  kest::mockCode(kQuery, 5);
  engine.call(kQuery);
  ADD_FAILURE() << "failing on purpose";
}

}  // namespace

// What shows a binding's faults that its own tests miss, through the loaded harness library: drawn events,
// how long each callback ran with a warning for a slow one, and calls made from inside a callback.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/harness_library.h"

namespace kest::test {
namespace {

// Drives the loaded harness library through its exported functions and checks what firing an event
// leaves behind: journal entries, log records and the JSON handed to an event sink. The shared
// fixture registers one event handler, passes each sink call to a replaceable hook and collects
// warning records. The parameterized suites run the same steps under both delivery modes, so
// results are read only after waiting for deliveries. Threshold, log callback and poisoning are
// set on the library rather than on an engine, so teardown puts them back.
constexpr int32_t kWarnLevel = 3;
// Three times kThresholdMs: sleep_for blocks for at least this long, so a sleeping callback surely
// crosses the threshold, while an empty one has 10 ms to spare.
constexpr auto kSlowCallback = std::chrono::milliseconds(30);
constexpr int32_t kThresholdMs = 10;
constexpr int32_t kWaitMs = 5000;

class FaultFinding : public Harness {
 protected:
  void SetUp() override {
    Harness::SetUp();
    engine = newDebugEngine();
    // This registration is journaled too, as the first "call" entry, and CallsFromCallbacks counts
    // on it.
    ASSERT_EQ(0, callApi(*engine, "RtcEngine_registerEventHandler").code);
    api.setEventSink(&onEvent, this);
    ASSERT_EQ(0, api.KestSetLogCallback(&keepRecord, &records));
  }
  // The log callback holds a pointer to `records`, a member of this fixture, so it is withdrawn
  // before the fixture is destroyed.
  void TearDown() override {
    api.KestSetSlowCallbackMs(0);
    api.KestSetLogCallback(nullptr, nullptr);
    Harness::TearDown();
  }

  static void onEvent(void* user, const char* /*event*/, const char* /*json*/) {
    auto* self = static_cast<FaultFinding*>(user);
    // The hook is empty unless a test sets it, and calling an empty std::function would throw.
    if (self->inCallback) self->inCallback();
  }
  static void keepRecord(void* user, int32_t level, const char* message, const char*, int32_t, const char*) {
    // Only the warning level itself is kept, so error records cannot disturb a count of
    // slow-callback warnings; keepError takes the levels above it.
    if (level == kWarnLevel) static_cast<std::vector<std::string>*>(user)->emplace_back(message);
  }
  static void keepError(void* user, int32_t level, const char* message, const char*, int32_t, const char*) {
    if (level > kWarnLevel) static_cast<std::vector<std::string>*>(user)->emplace_back(message);
  }

  // Fires the join event in `mode`, and waits for its delivery in mode 1.
  void fireJoin(int32_t mode) {
    ASSERT_EQ(0, api.KestSetDeliveryMode(mode));
    ASSERT_EQ(0, trigger(engine.get(), kJoin));
    // Once this returns 0 the callback has finished, so the caller may read the journal and
    // records, or replace the hook, without racing the delivery thread.
    ASSERT_EQ(0, api.KestWaitForDeliveries(kWaitMs));
  }

  // The journal's entries of `kind`.
  std::vector<nlohmann::json> entries(const std::string& kind) const {
    std::vector<nlohmann::json> found;
    // Held in a named variable because looping directly over `journal()["entries"]` would leave
    // the loop with a reference into a destroyed temporary.
    const nlohmann::json held = journal();
    for (const nlohmann::json& entry : held["entries"]) {
      if (entry["kind"] == kind) found.push_back(entry);
    }
    return found;
  }

  std::string randomEvent(uint32_t seed, int32_t index, const char* prefix) {
    return readText([&](char* out, int32_t capacity) {
      return api.KestRandomEventJson(seed, index, prefix, out, capacity);
    });
  }
  // Asks for the length with a null buffer and zero capacity, then calls again to fill the text.
  // `write` therefore runs twice and must produce the same text both times.
  template <class Write>
  static std::string readText(Write write) {
    const int32_t length = write(nullptr, 0);
    // A refusal becomes text that is not JSON, so a test that parses it fails instead of going on
    // with an empty string.
    if (length < 0) return "answered " + std::to_string(length);
    // One extra byte for the terminator: a text of 40 characters gets a capacity of 41, and the
    // resize below cuts it back to 40.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    write(text.data(), static_cast<int32_t>(text.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
  }

  EnginePtr engine;
  std::function<void()> inCallback;
  std::vector<std::string> records;  // warning records
};

class SlowCallbacks : public FaultFinding, public ::testing::WithParamInterface<int32_t> {};

// The entry that tells how long the callback ran: the trigger's inside the call, the delivery's on the
// delivery thread.
TEST_P(SlowCallbacks, TheJournalTimesEachCallbackAndAThresholdWarnsOfASlowOne) {
  const int32_t mode = GetParam();
  const std::string timedKind = mode == KEST_DELIVER_ON_CALLER ? "trigger" : "delivery";
  inCallback = [] { std::this_thread::sleep_for(kSlowCallback); };

  fireJoin(mode);  // no threshold: timed, no record
  ASSERT_EQ(0, api.KestSetSlowCallbackMs(kThresholdMs));
  fireJoin(mode);
  inCallback = nullptr;
  fireJoin(mode);  // quick: no record

  const std::vector<nlohmann::json> timed = entries(timedKind);
  ASSERT_EQ(3U, timed.size());
  for (std::size_t i = 0; i < timed.size(); ++i) {
    ASSERT_TRUE(timed[i].contains("callbackUs")) << timed[i];
    const int64_t us = timed[i]["callbackUs"];
    if (i < 2) {
      // The first two firings slept 30 ms, so at least 30000 microseconds; the third ran with an
      // empty hook and must stay below that.
      EXPECT_GE(us, std::chrono::microseconds(kSlowCallback).count()) << timed[i];
    } else {
      EXPECT_LT(us, std::chrono::microseconds(kSlowCallback).count()) << timed[i];
    }
  }
  if (mode == KEST_DELIVER_ON_ENGINE_THREAD) {
    // In this mode the trigger only queues the event, so its own entry has no callback time to
    // report.
    for (const nlohmann::json& queued : entries("trigger")) EXPECT_FALSE(queued.contains("callbackUs")) << queued;
  }
  // Just the second firing warns: the first slept as long but before the threshold was set, and
  // the third was quick.
  ASSERT_EQ(1U, records.size()) << ::testing::PrintToString(records);
  EXPECT_EQ(0U, records[0].rfind(std::string("slow callback: ") + kJoin + " ran ", 0)) << records[0];
  EXPECT_EQ(" ms", records[0].substr(records[0].size() - 3));
  // Steps back over " ms" to the space before the number. For a record ending in "ran 31 ms" the
  // search starts at the digit 1, finds the space before 31, and stoi skips that space and stops
  // at the next one.
  const int ranMs = std::stoi(records[0].substr(records[0].rfind(' ', records[0].size() - 4)));
  EXPECT_GE(ranMs, kSlowCallback.count());
}

INSTANTIATE_TEST_SUITE_P(Modes, SlowCallbacks,
                         ::testing::Values(KEST_DELIVER_ON_CALLER, KEST_DELIVER_ON_ENGINE_THREAD),
                         [](const auto& info) { return info.param == KEST_DELIVER_ON_CALLER ? "OnCaller" : "OnThread"; });

TEST_F(FaultFinding, ASlowCallbackThresholdIsRefusedNegativeAndNoTriggerWithoutACallbackIsTimed) {
  EXPECT_EQ(kBadArgument, api.KestSetSlowCallbackMs(-1));
  // Drops the observer registered in SetUp; the refused trigger is still journaled, but without a
  // time.
  api.KestReset();  // no observer: the trigger runs no callback
  EXPECT_EQ(kNoObserver, trigger(engine.get(), kJoin));
  const std::vector<nlohmann::json> triggers = entries("trigger");
  ASSERT_EQ(1U, triggers.size());
  EXPECT_FALSE(triggers[0].contains("callbackUs")) << triggers[0];
}

class CallsFromCallbacks : public FaultFinding, public ::testing::WithParamInterface<int32_t> {};

TEST_P(CallsFromCallbacks, AreJournaledInCallbackAndTheOthersAreNot) {
  ASSERT_EQ(0, callApi(*engine, kQuery).code);
  inCallback = [this] { callApi(*engine, kEnter, R"({"channel":"lobby"})"); };
  fireJoin(GetParam());
  const std::vector<nlohmann::json> calls = entries("call");
  ASSERT_EQ(3U, calls.size());  // the registration, the query, the call from the callback
  // Outside a callback the field is absent rather than false.
  EXPECT_FALSE(calls[1].contains("inCallback")) << calls[1];
  EXPECT_EQ(kEnter, calls[2]["name"]);
  EXPECT_EQ(true, calls[2]["inCallback"]) << calls[2];
}

INSTANTIATE_TEST_SUITE_P(Modes, CallsFromCallbacks,
                         ::testing::Values(KEST_DELIVER_ON_CALLER, KEST_DELIVER_ON_ENGINE_THREAD),
                         [](const auto& info) { return info.param == KEST_DELIVER_ON_CALLER ? "OnCaller" : "OnThread"; });

// The stand-in's forwarders read every value inside the callback: with poisoning on they forward exactly what
// they were handed, fixed or chosen, in either delivery mode.
class Poisoned : public FaultFinding, public ::testing::WithParamInterface<int32_t> {
 protected:
  // KestReset keeps poisoning on, so it has to be switched off explicitly or it would carry over
  // into later tests.
  void TearDown() override {
    api.KestSetPoison(0);
    FaultFinding::TearDown();
  }
};

TEST_P(Poisoned, TheStandInForwardsExactlyWhatItWasHanded) {
  std::vector<nlohmann::json> received;
  // Takes the place of the fixture's onEvent, so the hook is not used here. Parsing inside the
  // callback makes a copy that does not depend on the handed text afterwards.
  api.setEventSink(
      [](void* user, const char*, const char* json) {
        static_cast<std::vector<nlohmann::json>*>(user)->push_back(nlohmann::json::parse(json));
      },
      &received);
  ASSERT_EQ(0, api.KestSetPoison(1));
  ASSERT_EQ(0, api.KestSetDeliveryMode(GetParam()));
  ApiCallParams params{};
  params.name = kJoin;
  // In this raw literal the backslashes reach the JSON parser as escapes, whereas the expected
  // string below has them resolved by the compiler. The uid is the largest unsigned 32-bit value,
  // which would show as -1 if it passed through a signed one.
  params.data = R"({"channel":"lobby \"7\" \u00e9","uid":4294967295})";
  ASSERT_EQ(0, api.KestTriggerEventWithArguments(engine.get(), &params));
  ASSERT_EQ(0, trigger(engine.get(), kJoin));
  ASSERT_EQ(0, api.KestWaitForDeliveries(kWaitMs));
  ASSERT_EQ(2U, received.size());
  EXPECT_EQ("lobby \"7\" \u00e9", received[0]["channel"]);
  EXPECT_EQ(4294967295U, received[0]["uid"]);
  EXPECT_EQ("10", received[1]["channel"]);
}

INSTANTIATE_TEST_SUITE_P(Modes, Poisoned, ::testing::Values(KEST_DELIVER_ON_CALLER, KEST_DELIVER_ON_ENGINE_THREAD),
                         [](const auto& info) { return info.param == KEST_DELIVER_ON_CALLER ? "OnCaller" : "OnThread"; });

TEST_F(FaultFinding, PoisoningTakesOnlyOffOrOnAndIsKeptByReset) {
  std::vector<std::string> errors;
  ASSERT_EQ(0, api.KestSetLogCallback(&keepError, &errors));
  EXPECT_EQ(0, api.KestPoison());
  EXPECT_EQ(kBadArgument, api.KestSetPoison(2));
  EXPECT_EQ(kBadArgument, api.KestSetPoison(-1));
  EXPECT_EQ(0, api.KestPoison()) << "a refused value changes nothing";
  EXPECT_EQ(0, api.KestSetPoison(1));
  api.KestReset();
  EXPECT_EQ(1, api.KestPoison()) << "kept by KestReset";
  EXPECT_EQ(0, api.KestSetPoison(0));
  EXPECT_EQ(0, api.KestPoison());
  // One record for each refused value, in call order; the accepted calls and the reset add none.
  EXPECT_EQ((std::vector<std::string>{"exception: poison: 0 (off) or 1 (on), got 2",
                                      "exception: poison: 0 (off) or 1 (on), got -1"}),
            errors);
}

TEST_F(FaultFinding, RandomEventsComeAsTheLibraryDrawsThemAndBadRequestsAreRefused) {
  const nlohmann::json first = nlohmann::json::parse(randomEvent(3, 0, nullptr));
  EXPECT_EQ("RtcEngineEventHandler_", first["event"].get<std::string>().substr(0, 22));
  EXPECT_TRUE(first["args"].is_object());
  // A null and an empty prefix both mean no filter, and the same seed and index draw the same
  // event again.
  EXPECT_EQ(randomEvent(3, 0, nullptr), randomEvent(3, 0, ""));
  const nlohmann::json player = nlohmann::json::parse(randomEvent(3, 5, "MediaRecorderObserver_"));
  EXPECT_EQ(0U, player["event"].get<std::string>().rfind("MediaRecorderObserver_", 0)) << player;

  std::vector<std::string> errors;
  ASSERT_EQ(0, api.KestSetLogCallback(&keepError, &errors));
  char out[8];
  EXPECT_EQ(kBadArgument, api.KestRandomEventJson(1, -1, nullptr, out, sizeof out));
  EXPECT_EQ(kBadArgument, api.KestRandomEventJson(1, 0, "Nope_", out, sizeof out));
  // A null buffer is accepted only with zero capacity, as readText uses it. This refusal writes no
  // log record, which is why three refusals leave two errors.
  EXPECT_EQ(kBadArgument, api.KestRandomEventJson(1, 0, nullptr, nullptr, 8));
  ASSERT_EQ(2U, errors.size()) << ::testing::PrintToString(errors);
  EXPECT_EQ("exception: random events: a negative index, -1", errors[0]);
  EXPECT_EQ(0U, errors[1].rfind("exception: random events: no event name starts with 'Nope_' (families: "
                                "RtcEngineEventHandler_, ", 0))
      << errors[1];
}

}  // namespace
}  // namespace kest::test

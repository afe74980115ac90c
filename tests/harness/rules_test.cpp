// Rules through the loaded harness library: answers chosen by the call's data, ahead of the mocks; the
// callbacks a call causes, with the call's values filled in, as the stand-in forwards them; the manual
// clock; waits for what lands in the journal.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/harness_library.h"

namespace kest::test {
namespace {

constexpr char kConnectionLost[] = "RtcEngineEventHandler_onConnectionLost";
constexpr char kEnterResult[] = "{\"result\":0}";
constexpr int32_t kErrorLevel = 4;
constexpr int32_t kOnDeliveryThread = -3;

struct Forwarded {
  std::string event;
  nlohmann::json arguments;
};

// What reaches the test from the stand-in's sink and the log callback, from any thread.
struct Seen {
  std::mutex lock;
  std::vector<Forwarded> events;
  std::vector<std::string> errors;

  std::vector<Forwarded> takeEvents() {
    const std::lock_guard<std::mutex> guard(lock);
    return std::exchange(events, {});
  }
  std::vector<std::string> takeErrors() {
    const std::lock_guard<std::mutex> guard(lock);
    return std::exchange(errors, {});
  }
};

class Rules : public Harness {
 protected:
  void SetUp() override {
    Harness::SetUp();
    engine = newDebugEngine();
    ASSERT_EQ(0, callApi(*engine, "RtcEngine_registerEventHandler").code);
    api.setEventSink(&keepEvent, &seen);
    api.KestSetLogCallback(&keepRecord, &seen);
  }
  void TearDown() override {
    api.KestSetDeliveryMode(KEST_DELIVER_ON_CALLER);
    api.KestSetLogCallback(nullptr, nullptr);
    engine.reset();
    Harness::TearDown();
  }

  static void keepEvent(void* user, const char* event, const char* json) {
    auto& seen = *static_cast<Seen*>(user);
    const std::lock_guard<std::mutex> guard(seen.lock);
    seen.events.push_back({event, nlohmann::json::parse(json)});
  }
  static void keepRecord(void* user, int32_t level, const char* message, const char*, int32_t, const char*) {
    auto& seen = *static_cast<Seen*>(user);
    const std::lock_guard<std::mutex> guard(seen.lock);
    if (level >= kErrorLevel) seen.errors.emplace_back(message);
  }

  int32_t addRule(const std::string& rule) { return api.KestAddRule(rule.c_str()); }
  nlohmann::json rules() const { return nlohmann::json::parse(readText(api.KestRulesJson)); }
  nlohmann::json lastEntries(std::size_t count) const {
    const nlohmann::json entries = journal()["entries"];
    return nlohmann::json(std::vector<nlohmann::json>(entries.end() - static_cast<std::ptrdiff_t>(count),
                                                      entries.end()));
  }
  int32_t waitFor(const std::string& filter, int32_t count = 1, int32_t timeoutMs = 5000) {
    return api.KestWaitForJournal(filter.c_str(), count, timeoutMs);
  }

  EnginePtr engine;
  Seen seen;
};

// One API with a parameter-matched rule, a newer one-shot rule, a rule that only emits, a standing result
// mock and a one-shot code mock: each call gets what the newest applicable rule says, else the mocks.
TEST_F(Rules, AParameterMatchedRuleAndOneShotMocksOnOneApiApplyInTheirOrder) {
  api.MockApiResult(kEnter, kStandingResult, sizeof kStandingResult);
  api.KestMockApiReturnCodeOnce(kEnter, 7);
  const int32_t lobby = addRule(R"({"api":"RtcEngine_enterChannel","when":{"channel":"lobby"},"code":-5})");
  const int32_t once = addRule(
      R"({"api":"RtcEngine_enterChannel","when":{"channel":"lobby","localUid":1.0},"result":"{\"result\":3}","times":1})");
  const int32_t emitOnly = addRule(
      R"({"api":"RtcEngine_enterChannel","when":{"channel":"hall"},"emit":[{"event":"RtcEngineEventHandler_onConnectionLost"}]})");
  ASSERT_EQ(std::vector<int32_t>({1, 2, 3}), std::vector<int32_t>({lobby, once, emitOnly}));

  const struct {
    const char* data;
    int32_t code;
    const char* result;
    const char* mock;  // as journaled
    int32_t rule;      // 0: none
    int32_t pendingOnce;
  } calls[] = {
      {R"({"channel":"lobby","localUid":1})", 0, "{\"result\":3}", "rule", 2, 1},  // the newest matching rule
      {R"({"channel":"lobby","localUid":1})", -5, kEnterResult, "rule", 1, 1},      // it is spent: the older one
      {R"({"channel":"hall"})", 7, kEnterResult, "codeOnce", 3, 0},                 // emits only: mocks apply
      {R"({"channel":"hall"})", 0, kStandingResult, "result", 3, 0},
      {R"({"channel":"attic"})", 0, kStandingResult, "result", 0, 0},               // no rule matches
      {"not json", kBadArgument, "", "none", 0, 0},  // the real call failed: nothing applies
  };
  for (const auto& call : calls) {
    const CallOutcome outcome = callApi(*engine, kEnter, call.data);
    EXPECT_EQ(call.code, outcome.code) << call.data;
    EXPECT_EQ(call.result, outcome.result) << call.data;
    EXPECT_EQ(call.pendingOnce, api.KestPendingOnceMocks(kEnter)) << call.data;
    const nlohmann::json entry = lastEntries(call.rule == 3 ? 2 : 1)[0];
    EXPECT_EQ(call.mock, entry["mock"]) << call.data;
    EXPECT_EQ(call.rule, entry.value("rule", 0)) << call.data;
  }
  const nlohmann::json listed = rules()["rules"];
  ASSERT_EQ(3u, listed.size());
  EXPECT_EQ(1, listed[0]["hits"]);
  EXPECT_TRUE(listed[0]["remaining"].is_null());
  EXPECT_EQ(1, listed[1]["hits"]);
  EXPECT_EQ(0, listed[1]["remaining"]);
  EXPECT_EQ(2, listed[2]["hits"]);
  EXPECT_EQ(nlohmann::json::parse(R"({"api":"RtcEngine_enterChannel","when":{"channel":"lobby"},"code":-5})"),
            listed[0]["rule"]);

  // A failed real call gets nothing; an unknown API is never answered by a rule.
  ASSERT_GT(addRule(R"({"api":"RtcEngine_noSuchApi","code":0})"), 0);
  EXPECT_EQ(kUnknownApiCode, callApi(*engine, kUnknownApi).code);
}

TEST_F(Rules, ListedRemovedAndClearedWithIdsNeverReused) {
  const int32_t first = addRule(R"({"api":"RtcEngine_enterChannel","code":1})");
  const int32_t second = addRule(R"({"api":"RtcEngine_queryHardwareEncoderAvailable","code":2})");
  EXPECT_EQ(2, callApi(*engine, kQuery).code);
  EXPECT_EQ(0, api.KestRemoveRule(second));
  EXPECT_EQ(kBadArgument, api.KestRemoveRule(second));
  EXPECT_EQ(kBadArgument, api.KestRemoveRule(0));
  EXPECT_EQ(0, callApi(*engine, kQuery).code);
  ASSERT_EQ(1u, rules()["rules"].size());
  EXPECT_EQ(first, rules()["rules"][0]["id"]);
  api.KestClearRules();
  EXPECT_EQ(0, callApi(*engine, kEnter).code);
  const int32_t third = addRule(R"({"api":"RtcEngine_enterChannel","code":1})");
  EXPECT_GT(third, second);
  api.KestReset();
  EXPECT_EQ(R"({"rules":[]})", readText(api.KestRulesJson));
}

// Each refused rule: -2, exactly one error record saying what is wrong, and the list as it was.
TEST_F(Rules, ARefusedRuleSaysWhatIsWrongAndChangesNothing) {
  ASSERT_GT(addRule(R"({"api":"RtcEngine_enterChannel","code":1})"), 0);
  const std::string before = readText(api.KestRulesJson);
  seen.takeErrors();
  const struct {
    const char* rule;
    const char* says;  // a part of the record
  } cases[] = {
      {"{", "rule: not JSON"},
      {"[]", "rule: must be a JSON object, not array"},
      {R"({"code":1})", "rule: needs an 'api'"},
      {R"({"api":"RtcEngine_enterChannel"})", "needs at least one of 'code', 'result', 'emit'"},
      {R"({"api":"RtcEngine_enterChannel","code":1,"delay":5})",
       "unknown member 'delay' (members: api, when, times, code, result, emit)"},
      {R"({"api":7,"code":1})", "'api' must be a string, not number"},
      {R"({"api":"RtcEngine_enterChannel","code":2147483648})", "'code' must be within"},
      {R"({"api":"RtcEngine_enterChannel","code":1.5})", "'code' must be an integer, not number"},
      {R"({"api":"RtcEngine_enterChannel","code":1,"times":0})", "'times' must be within 1.."},
      {R"({"api":"RtcEngine_enterChannel","result":"a\u0000b"})", "'result' must not contain NUL"},
      {R"({"api":"RtcEngine_enterChannel","emit":[]})", "'emit' must be a non-empty array"},
      {R"({"api":"RtcEngine_enterChannel","emit":[{"event":"RtcEngineEventHandler_onJoinChanelSuccess"}]})",
       "unknown event 'RtcEngineEventHandler_onJoinChanelSuccess' in 'emit[0]' (did you mean "
       "'RtcEngineEventHandler_onJoinChannelSuccess'?)"},
      {R"({"api":"RtcEngine_enterChannel","emit":[{"event":"RtcEngineEventHandler_onConnectionLost","after":1}]})",
       "unknown member 'after' in 'emit[0]' (members: event, args, delayMs)"},
      {R"({"api":"RtcEngine_enterChannel","emit":[{"event":"RtcEngineEventHandler_onConnectionLost","delayMs":-1}]})",
       "'emit[0].delayMs' must be within 0.."},
      {R"({"api":"RtcEngine_enterChannel","emit":[{"event":"RtcEngineEventHandler_onJoinChannelSuccess","args":{"uid":-1}}]})",
       "'emit[0]': RtcEngineEventHandler_onJoinChannelSuccess: uid: expected an integer in 0..4294967295, got -1"},
      {R"({"api":"RtcEngine_enterChannel","emit":[{"event":"RtcEngineEventHandler_onJoinChannelSuccess","args":{"user":"{{data.localUid}}"}}]})",
       "the template '{{data.localUid}}' stands at 'args.user', which names no parameter or field of the event"},
  };
  for (const auto& refused : cases) {
    EXPECT_EQ(kBadArgument, addRule(refused.rule)) << refused.rule;
    const std::vector<std::string> errors = seen.takeErrors();
    ASSERT_EQ(1u, errors.size()) << refused.rule;
    EXPECT_EQ(0u, errors[0].rfind("exception: ", 0)) << errors[0];
    EXPECT_NE(std::string::npos, errors[0].find(refused.says)) << errors[0] << "\nshould say: " << refused.says;
    EXPECT_EQ(before, readText(api.KestRulesJson)) << refused.rule;
  }
  EXPECT_EQ(kBadArgument, api.KestAddRule(nullptr));
}

// A join answered by the join callback with the channel and uid it was given, as the stand-in forwards it;
// an emit whose template the call lacks is refused alone, naming the rule, the template and the path.
TEST_F(Rules, TemplatedEmitsCarryTheCallsValuesToTheBinding) {
  const int32_t rule = addRule(R"({"api":"RtcEngine_enterChannel","emit":[
      {"event":"RtcEngineEventHandler_onJoinChannelSuccess","args":{"channel":"{{data.channel}}","uid":"{{data.localUid}}"}},
      {"event":"RtcEngineEventHandler_onConnectionLost"},
      {"event":"RtcEngineEventHandler_onJoinChannelSuccess","args":{"channel":"{{data.token.0}}"}}]})");
  ASSERT_GT(rule, 0);
  seen.takeErrors();
  ASSERT_EQ(0, callApi(*engine, kEnter, R"({"token":"t","channel":"lobby","localUid":42})").code);

  const std::vector<Forwarded> events = seen.takeEvents();
  ASSERT_EQ(2u, events.size());
  EXPECT_EQ(kJoin, events[0].event);
  EXPECT_EQ(nlohmann::json::parse(R"({"channel":"lobby","uid":42,"elapsed":1})"), events[0].arguments);
  EXPECT_EQ(kConnectionLost, events[1].event);
  const std::vector<std::string> errors = seen.takeErrors();
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ("exception: rule " + std::to_string(rule) +
                ": emit 'RtcEngineEventHandler_onJoinChannelSuccess': the call's data has no 'token.0' for the "
                "template '{{data.token.0}}'",
            errors[0]);

  const nlohmann::json entries = lastEntries(4);
  const uint64_t call = entries[0]["seq"];
  EXPECT_EQ("call", entries[0]["kind"]);
  EXPECT_EQ(rule, entries[0]["rule"]);
  EXPECT_EQ("none", entries[0]["mock"]);
  const int32_t codes[] = {0, 0, kBadArgument};
  for (int index = 1; index <= 3; ++index) {
    const nlohmann::json& entry = entries[index];
    EXPECT_EQ("trigger", entry["kind"]);
    EXPECT_EQ(codes[index - 1], entry["code"]);
    EXPECT_EQ(call, entry["causedBy"]);
    EXPECT_EQ(rule, entry["rule"]);
    EXPECT_EQ(true, entry["arguments"]);
  }
  EXPECT_EQ(nlohmann::json::parse(R"({"channel":"lobby","uid":42})"),
            nlohmann::json::parse(entries[1]["data"].get<std::string>()));

  // In mode 0 a delayed emit answers -2, as the delayed trigger does there.
  ASSERT_GT(addRule(R"({"api":"RtcEngine_queryHardwareEncoderAvailable","emit":[
      {"event":"RtcEngineEventHandler_onConnectionLost","delayMs":5}]})"), 0);
  ASSERT_EQ(0, callApi(*engine, kQuery).code);
  EXPECT_EQ(kBadArgument, lastEntries(1)[0]["code"]);
  EXPECT_TRUE(seen.takeEvents().empty());
}

// A join answered on the engine's thread by the join callback at once and, 30 s of virtual time later, a
// lost connection: not one virtual millisecond early, and with no real wait.
TEST_F(Rules, TheManualClockDeliversADelayWithinOneAdvanceAndNotAMillisecondBefore) {
  ASSERT_EQ(0, api.KestSetDeliveryMode(KEST_DELIVER_ON_ENGINE_THREAD));
  ASSERT_EQ(0, api.KestSetClock(KEST_MANUAL_CLOCK));
  EXPECT_EQ(KEST_MANUAL_CLOCK, api.KestClock());
  ASSERT_GT(addRule(R"({"api":"RtcEngine_enterChannel","emit":[
      {"event":"RtcEngineEventHandler_onConnectionLost","delayMs":30000},
      {"event":"RtcEngineEventHandler_onJoinChannelSuccess","args":{"uid":"{{data.localUid}}"}}]})"), 0);
  ASSERT_EQ(0, callApi(*engine, kEnter, R"({"channel":"lobby","localUid":42})").code);

  ASSERT_EQ(1, waitFor(R"({"kind":"delivery","name":"RtcEngineEventHandler_onJoinChannelSuccess"})"));
  EXPECT_EQ(1, api.KestPendingDeliveries());
  EXPECT_EQ(0, api.KestAdvanceClock(29999));
  EXPECT_EQ(1, api.KestPendingDeliveries());
  EXPECT_EQ(1, api.KestAdvanceClock(1));
  EXPECT_EQ(0, api.KestPendingDeliveries());
  const std::vector<Forwarded> events = seen.takeEvents();
  ASSERT_EQ(2u, events.size());
  EXPECT_EQ(kJoin, events[0].event);
  EXPECT_EQ(42, events[0].arguments["uid"]);
  EXPECT_EQ(kConnectionLost, events[1].event);
  const nlohmann::json last = lastEntries(1)[0];
  EXPECT_EQ("delivered", last["outcome"]);
  EXPECT_EQ(30000, lastEntries(4)[0]["delayMs"]) << "the trigger's entry keeps the delay as given";
}

// What callbacks queue during an advance is delivered within it when it falls due by its end, in due-time
// order; the delivery thread cannot advance or switch the clock; a switch back keeps what remains of a delay.
TEST_F(Rules, AnAdvanceDeliversWhatItsCallbacksQueueInDueTimeOrder) {
  struct Chain {
    HarnessExports* api;
    IApiEngineBase* engine;
    Seen* seen;
    std::vector<std::string> order;
    std::vector<int32_t> fromCallback;
  } chain{&api, engine.get(), &seen, {}, {}};
  api.setEventSink(
      [](void* user, const char* event, const char*) {
        auto& chain = *static_cast<Chain*>(user);
        chain.order.emplace_back(event);
        if (std::string(event) != kConnectionLost) return;
        chain.fromCallback = {chain.api->KestAdvanceClock(1), chain.api->KestSetClock(KEST_REAL_CLOCK)};
        ApiCallParams params{};
        params.name = kJoin;
        params.data = "{}";
        chain.api->KestTriggerEventWithArgumentsDelayed(chain.engine, &params, 30);  // due at 50 + 30
      },
      &chain);
  ASSERT_EQ(0, api.KestSetDeliveryMode(KEST_DELIVER_ON_ENGINE_THREAD));
  ASSERT_EQ(0, api.KestSetClock(KEST_MANUAL_CLOCK));
  const auto queue = [&](const char* event, int32_t delayMs) {
    ApiCallParams params{};
    params.name = event;
    params.data = "{}";
    return api.KestTriggerEventWithArgumentsDelayed(engine.get(), &params, delayMs);
  };
  ASSERT_EQ(0, queue("RtcEngineEventHandler_onConnectionInterrupted", 90));
  ASSERT_EQ(0, queue(kConnectionLost, 50));
  EXPECT_EQ(3, api.KestAdvanceClock(100));
  EXPECT_EQ(std::vector<std::string>({kConnectionLost, kJoin, "RtcEngineEventHandler_onConnectionInterrupted"}),
            chain.order);
  EXPECT_EQ(std::vector<int32_t>({kOnDeliveryThread, kOnDeliveryThread}), chain.fromCallback);

  // 60 s queued, 59.99 s of it spent under the manual clock: the real clock delivers it 10 ms after the switch.
  chain.order.clear();
  ASSERT_EQ(0, queue(kJoin, 60000));
  EXPECT_EQ(0, api.KestAdvanceClock(59990));
  ASSERT_EQ(0, api.KestSetClock(KEST_REAL_CLOCK));
  EXPECT_EQ(0, api.KestWaitForDeliveries(5000));
  EXPECT_EQ(std::vector<std::string>({kJoin}), chain.order);

  EXPECT_EQ(kBadArgument, api.KestAdvanceClock(1)) << "under the real clock";
  ASSERT_EQ(0, api.KestSetClock(KEST_MANUAL_CLOCK));
  EXPECT_EQ(kBadArgument, api.KestAdvanceClock(-1));
  EXPECT_EQ(kBadArgument, api.KestSetClock(2));
  EXPECT_EQ(KEST_MANUAL_CLOCK, api.KestClock());
}

// A wait returns as soon as what it waits for is journaled from another thread, and at its timeout when it
// never is; refused filters say why.
TEST_F(Rules, AJournalWaitEndsWithTheEntryItWaitsForOrAtItsTimeout) {
  std::thread binding([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    callApi(*engine, kEnter, R"({"channel":"lobby"})");
    callApi(*engine, kEnter, R"({"channel":"hall"})");
  });
  EXPECT_EQ(1, waitFor(R"({"kind":"call","name":"RtcEngine_enterChannel","data":{"channel":"hall"}})", 1, 10000));
  binding.join();
  EXPECT_EQ(2, waitFor(R"({"kind":"call","name":"RtcEngine_enterChannel","data":{}})", 2, 0));
  EXPECT_EQ(KEST_TIMED_OUT, waitFor(R"({"kind":"call","name":"RtcEngine_leaveChannel"})", 1, 20));
  EXPECT_EQ(KEST_TIMED_OUT, waitFor(R"({"kind":"call","name":"RtcEngine_enterChannel"})", 3, 0));
  api.KestJournalClear();
  EXPECT_EQ(KEST_TIMED_OUT, waitFor(R"({"kind":"call"})", 1, 0)) << "a clear starts the count again";

  seen.takeErrors();
  const struct {
    const char* filter;
    int32_t count;
    int32_t timeoutMs;
    const char* says;
  } refused[] = {
      {"[]", 1, 0, "journal filter: must be a JSON object"},
      {"{", 1, 0, "journal filter: must be a JSON object"},
      {R"({"kind":"call","nam":"x"})", 1, 0, "no entry has a member 'nam' (members: seq, kind,"},
      {"{}", 0, 0, "the count must be at least 1"},
      {"{}", 1, -1, "a negative timeout"},
  };
  for (const auto& bad : refused) {
    EXPECT_EQ(kBadArgument, waitFor(bad.filter, bad.count, bad.timeoutMs)) << bad.filter;
    const std::vector<std::string> errors = seen.takeErrors();
    ASSERT_EQ(1u, errors.size()) << bad.filter;
    EXPECT_NE(std::string::npos, errors[0].find(bad.says)) << errors[0];
  }
  EXPECT_EQ(kBadArgument, api.KestWaitForJournal(nullptr, 1, 0));

  // On the delivery thread a wait would wait for itself.
  struct FromCallback {
    HarnessExports* api;
    int32_t code = 0;
  } fromCallback{&api};
  api.setEventSink(
      [](void* user, const char*, const char*) {
        auto& from = *static_cast<FromCallback*>(user);
        from.code = from.api->KestWaitForJournal("{}", 1, 0);
      },
      &fromCallback);
  ASSERT_EQ(0, api.KestSetDeliveryMode(KEST_DELIVER_ON_ENGINE_THREAD));
  ASSERT_EQ(0, trigger(engine.get(), kConnectionLost));
  ASSERT_EQ(0, api.KestWaitForDeliveries(5000));
  EXPECT_EQ(kOnDeliveryThread, fromCallback.code);
}

// A process about to exit does not wait in the library for a journal wait another thread started: the wait
// ends at once, as at its timeout, and the exit neither waits for it nor destroys what it uses. In a child
// process, as preparing for exit is for good.
TEST_F(Rules, AJournalWaitEndsAtOnceWhenTheProcessPreparesToExit) {
  const auto prepareAndExit = [this] {
    std::thread waiter([this] {
      const auto started = std::chrono::steady_clock::now();
      const int32_t code = api.KestWaitForJournal(R"({"name":"never"})", 1, 60000);
      const bool soon = std::chrono::steady_clock::now() - started < std::chrono::seconds(30);
      std::_Exit(code == KEST_TIMED_OUT && soon ? 0 : 1);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    api.KestPrepareForExit();
    waiter.join();
  };
  EXPECT_EXIT(prepareAndExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kest::test

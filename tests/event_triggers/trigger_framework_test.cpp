/*
 * Tests the machinery shared by the trigger families on a small family defined here, without
 * engine or dispatcher. A call goes from Call through callTrigger, which looks the name up in the
 * shared table, to a trigger method, and from there through runTrigger, which checks the JSON and
 * then runs the callback. The tests follow each way out of that path: delivery, malformed text, a
 * throwing callback, an unknown name and an entry with no callable. They also check which function
 * the log record names, since Call and the trigger methods each pass their own log site. The last
 * two tests use a TriggerTable directly.
 */
#include "debug/rtc/event_triggers/trigger_framework.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "debug/rtc/fake_values.h"
#include "log_capture.h"

namespace tevra::rtc {

// A two-event family built the way every family is, to exercise the shared machinery alone.
class IProbeObserver {
 public:
  virtual ~IProbeObserver() = default;
  virtual bool onPing(int32_t value, const char* text) = 0;
  virtual void onNested() = 0;
};

class TriggerIProbeObserverEvent {
 public:
  // Keeps a pointer to the family's one table, so making another trigger object is cheap and does
  // not build the entries again.
  explicit TriggerIProbeObserverEvent(IProbeObserver* observer)
      : observer(observer), table(&sharedTriggerTable<&TriggerIProbeObserverEvent::addEvents>(3)) {}

  int32_t Call(const char* event, const char* data, uint64_t length, std::string& result) {
    // The log site made here is used when no trigger method gets to run; once one does, its own
    // site names the record.
    return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
  }

  // The JSON text is checked for form and its values are not used: the observer gets fixed fake
  // arguments. The lambda drops the bool that onPing returns, so the observer's answer has no
  // effect on the code.
  int32_t triggerOnPing(const char* data, uint64_t length, std::string&) {
    return runTrigger(KEST_LOG_SITE(), data, length, [&] { observer->onPing(kFakeValue, kFakeText); });
  }
  int32_t triggerOnNested(const char* data, uint64_t length, std::string&) {
    return runTrigger(KEST_LOG_SITE(), data, length, [&] { observer->onNested(); });
  }

  IProbeObserver* observer;
  const TriggerTable* table;

 private:
  // Static because it runs when the table is built, which belongs to no single trigger object; the
  // object to act on is supplied later, with each run.
  static void addEvents(TriggerTable& events) {
    events.add("ProbeObserver_onPing", bindTrigger<&TriggerIProbeObserverEvent::triggerOnPing>());
    events.add("ProbeObserver_onNested", bindTrigger<&TriggerIProbeObserverEvent::triggerOnNested>());
    // A name that can be found but has nothing to run, for the path that logs an error code.
    events.add("ProbeObserver_noCallable", nullptr);
  }
};

namespace {

using ::testing::_;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::Return;
using ::testing::StrEq;
using ::testing::Throw;

class MockProbeObserver : public IProbeObserver {
 public:
  MOCK_METHOD(bool, onPing, (int32_t, const char*), (override));
  MOCK_METHOD(void, onNested, (), (override));
};

// Log records must carry this path in this form, so moving the file means changing the constant.
constexpr char kThisFile[] = "tests/event_triggers/trigger_framework_test.cpp";

class TriggerFrameworkTest : public ::testing::Test {
 protected:
  int32_t fire(const char* event, const std::string& json) {
    std::string result;
    // Passes the string's own size, so the length given always fits the text.
    const int32_t code = trigger.Call(event, json.data(), json.size(), result);
    EXPECT_TRUE(result.empty()) << "a trigger never writes its result text";
    return code;
  }

  ::testing::StrictMock<MockProbeObserver> observer;
  TriggerIProbeObserverEvent trigger{&observer};
  kest::test::LogCapture logs;
};

TEST_F(TriggerFrameworkTest, AnyWellFormedJsonDeliversTheSameFakeArguments) {
  // Covers every kind of JSON value at the top level, not just objects, and white space around it.
  // The last text offers 99 and "other", yet the callback must still get the fake values.
  const std::string accepted[] = {"{}",   "[]",   "0",       "null", "  {}  ", "\n[1, 2]\t",
                                  "true", "\"x\"", R"({"value": 99, "text": "other", "nested": {"a": [1]}})"};
  for (const auto& json : accepted) {
    // Set and verified anew for each text, so that a missing call is reported against the text
    // that caused it.
    EXPECT_CALL(observer, onPing(kFakeValue, StrEq("10"))).WillOnce(Return(true));
    EXPECT_EQ(fire("ProbeObserver_onPing", json), kTriggerDelivered) << json;
    ::testing::Mock::VerifyAndClearExpectations(&observer);
  }
  EXPECT_TRUE(logs.records().empty());
}

TEST_F(TriggerFrameworkTest, MalformedJsonFailsWithOneRecordAtTheTriggerMethod) {
  // In turn: no text, an unclosed object, text after the value, a trailing comma, a comment
  // before, a comment after, and two values in a row.
  const std::string rejected[] = {"", "{", "{} x", R"({"a":1,})", "/* note */ {}", "{} // note", "[1] [2]"};
  for (const auto& json : rejected) {
    // A fresh capture in each pass keeps the expected count at one record.
    kest::test::LogCapture capture;
    EXPECT_EQ(fire("ProbeObserver_onPing", json), kTriggerFailed) << json;
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1U) << json;
    EXPECT_EQ(records[0].level, spdlog::level::err);
    EXPECT_THAT(records[0].text, ::testing::StartsWith("exception: [json.exception.parse_error")) << json;
    EXPECT_EQ(records[0].file, kThisFile);
    // The record names the trigger method, as the log site is made there and handed to runTrigger.
    EXPECT_EQ(records[0].function, "tevra::rtc::TriggerIProbeObserverEvent::triggerOnPing");
    EXPECT_GT(records[0].line, 0);
  }
}

TEST_F(TriggerFrameworkTest, JsonLengthIsTakenAsGivenNotByTerminator) {
  const std::string text = "{}garbage";
  std::string result;
  // Allows one call: the first Call sees the two characters "{}" and delivers, the second sees all
  // nine and must fail before the observer is reached. The false it returns does not stop the
  // first from counting as delivered.
  EXPECT_CALL(observer, onPing(_, _)).WillOnce(Return(false));
  EXPECT_EQ(trigger.Call("ProbeObserver_onPing", text.data(), 2, result), kTriggerDelivered);
  EXPECT_EQ(trigger.Call("ProbeObserver_onPing", text.data(), text.size(), result), kTriggerFailed);
}

TEST_F(TriggerFrameworkTest, CallbackExceptionMessageIsLoggedAsAnArgumentNotAFormat) {
  // The braces would be read as a placeholder if the message were used as a format string; the
  // record must show them unchanged.
  EXPECT_CALL(observer, onPing(_, _)).WillOnce(Throw(std::runtime_error("{boom}")));
  EXPECT_EQ(fire("ProbeObserver_onPing", "{}"), kTriggerFailed);
  const auto records = logs.records();
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0].text, "exception: {boom}");
  EXPECT_EQ(records[0].function, "tevra::rtc::TriggerIProbeObserverEvent::triggerOnPing");
}

TEST_F(TriggerFrameworkTest, NonStandardExceptionsPassThrough) {
  // An int is not a std::exception, so it leaves runTrigger and Call unlogged and reaches the
  // caller. The return type is spelled out because a body that just throws would be deduced as
  // void.
  EXPECT_CALL(observer, onPing(_, _)).WillOnce(Invoke([](int32_t, const char*) -> bool { throw 42; }));
  EXPECT_THROW(fire("ProbeObserver_onPing", "{}"), int);
  // Nothing was left held on the way out: the next call goes through.
  EXPECT_CALL(observer, onPing(_, _)).WillOnce(Return(true));
  EXPECT_EQ(fire("ProbeObserver_onPing", "{}"), kTriggerDelivered);
}

TEST_F(TriggerFrameworkTest, UnknownNameIsNotHandledAndLogsNothing) {
  for (const char* event : {"ProbeObserver_", "ProbeObserver_onpong", "probeObserver_onPing", ""}) {
    EXPECT_EQ(fire(event, "{}"), kTriggerNotHandled) << event;
  }
  // Malformed text would give kTriggerFailed if it were parsed, so the name is looked up first.
  EXPECT_EQ(fire("ProbeObserver_unknown", "{"), kTriggerNotHandled) << "the JSON is not looked at";
  EXPECT_TRUE(logs.records().empty());
}

TEST_F(TriggerFrameworkTest, EntryWithoutCallableGivesErrorCodeRecordAtCall) {
  // The code is the same as for an unknown name; the error record is what tells the two cases
  // apart.
  EXPECT_EQ(fire("ProbeObserver_noCallable", "{}"), kTriggerNotHandled);
  const auto records = logs.records();
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0].level, spdlog::level::err);
  EXPECT_EQ(records[0].text, "error code: -1");
  EXPECT_EQ(records[0].file, kThisFile);
  // No trigger method ran, so the record carries the site made in Call.
  EXPECT_EQ(records[0].function, "tevra::rtc::TriggerIProbeObserverEvent::Call");
  // Nor on that path.
  EXPECT_CALL(observer, onPing(_, _)).WillOnce(Return(true));
  EXPECT_EQ(fire("ProbeObserver_onPing", "{}"), kTriggerDelivered);
}

TEST_F(TriggerFrameworkTest, CallbackMayFireAnotherTriggerWithoutDeadlock) {
  InSequence order;
  EXPECT_CALL(observer, onNested()).WillOnce(Invoke([this] {
    // A second object of the same family uses the same table while the outer call is still running
    // on it, so a plain mutex held over the callback would hang here.
    TriggerIProbeObserverEvent inner(&observer);
    std::string result;
    EXPECT_EQ(inner.Call("ProbeObserver_onPing", "{}", 2, result), kTriggerDelivered);
  }));
  EXPECT_CALL(observer, onPing(_, _)).WillOnce(Return(true));
  EXPECT_EQ(fire("ProbeObserver_onNested", "{}"), kTriggerDelivered);
}

// Entries that count their runs in the object they are run on, each in its own way.
int32_t countOnce(void* counter, const char*, uint64_t, std::string&) {
  // Returns the new count as the trigger's code, so a test can see from the answer of run which
  // entry ran.
  return ++*static_cast<int*>(counter);
}
int32_t countHundred(void* counter, const char*, uint64_t, std::string&) {
  return *static_cast<int*>(counter) += 100;
}

TEST(TriggerTableTest, KeepsTheFirstEntryForAName) {
  int runs = 0;
  TriggerTable table(2);
  table.add("Family_onEvent", &countOnce);
  // If this replaced the first entry, run would answer 100 instead of 1; if it were kept beside
  // it, the size would be 2.
  table.add("Family_onEvent", &countHundred);
  std::string result;
  EXPECT_EQ(table.run("Family_onEvent", &runs, "{}", 2, result), 1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(table.size(), 1U);
  EXPECT_THAT(table.events(), ::testing::ElementsAre("Family_onEvent"));
}

TEST(TriggerTableTest, KeysAreComparedExactlyByteForByte) {
  int runs = 0;
  TriggerTable table(1);
  table.add("Family_onEvent", &countOnce);
  std::string result;
  // Near misses: another case, a space after, a space before, and the last letter missing. None
  // may match, and the counter shows that nothing ran.
  for (const char* other : {"Family_onevent", "Family_onEvent ", " Family_onEvent", "Family_onEven"}) {
    EXPECT_EQ(table.run(other, &runs, "{}", 2, result), kTriggerNotHandled) << other;
  }
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace tevra::rtc

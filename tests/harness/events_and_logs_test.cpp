// The event list and log routing through the loaded harness library, and its exact dynamic symbols.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/api/dynamic_symbols.h"
#include "tests/harness/harness_library.h"
#include "tests/log_capture.h"

namespace kest::test {
namespace {

constexpr std::size_t kFamilies = 16;
constexpr std::size_t kEvents = 205;
constexpr int32_t kTriggerFailed = -2;
constexpr int32_t kErrorLevel = 4;
constexpr int32_t kCriticalLevel = 5;
constexpr int32_t kOffLevel = 6;

TEST(HarnessSymbols, DefinesTheSixExportsAndTheKestOnes) {
  const std::set<std::string> expected = {
#define KEST_EXPORT_NAME(name) #name,
      KEST_HARNESS_EXPORT_LIST(KEST_EXPORT_NAME)
#undef KEST_EXPORT_NAME
  };
  EXPECT_EQ(expected, definedDynamicSymbols(KEST_HARNESS_LIBRARY));
}

TEST_F(Harness, EventListHoldsEveryFamilyInDispatchOrderWithSortedEvents) {
  const nlohmann::json list = nlohmann::json::parse(readText(api.KestListEventsJson));
  ASSERT_EQ(kFamilies, list["families"].size());
  EXPECT_EQ("RtcEngineEventHandler_", list["families"][0]["prefix"]);
  std::set<std::string> all;
  for (const auto& family : list["families"]) {
    const std::string prefix = family["prefix"];
    const std::vector<std::string> events = family["events"];
    EXPECT_FALSE(events.empty()) << prefix;
    EXPECT_TRUE(std::is_sorted(events.begin(), events.end())) << prefix;
    for (const std::string& event : events) {
      EXPECT_EQ(0u, event.rfind(prefix, 0)) << event;
      all.insert(event);
    }
  }
  EXPECT_EQ(kEvents, all.size());
}

// Logging is left alone until asked; a callback then takes every record instead of the logger's sinks,
// with its source; null gives the sinks back.
class HarnessLogs : public Harness {
 protected:
  struct Received {
    int32_t level;
    std::string message, file;
    int32_t line;
    std::string function;
  };

  void SetUp() override {
    Harness::SetUp();
    levelBefore = spdlog::default_logger_raw()->level();
  }
  void TearDown() override {
    api.KestSetLogCallback(nullptr, nullptr);
    spdlog::default_logger_raw()->set_level(levelBefore);
    Harness::TearDown();
  }

  static void keepRecord(void* user, int32_t level, const char* message, const char* file, int32_t line,
                         const char* function) {
    static_cast<std::vector<Received>*>(user)->push_back({level, message, file, line, function});
  }

  // A malformed JSON text to a registered observer: one "exception: {}" record.
  int32_t failOneTrigger() {
    const EnginePtr engine = newDebugEngine();
    callApi(*engine, "RtcEngine_registerMediaMetadataObserver");
    return trigger(engine.get(), kMetadataEvent, "{");
  }

  spdlog::level::level_enum levelBefore = spdlog::level::info;
  std::vector<Received> received;
};

TEST_F(HarnessLogs, CallbackReceivesEachRecordWithItsSourceInsteadOfTheSinks) {
  const LogCapture sinks;
  ASSERT_EQ(kTriggerFailed, failOneTrigger());
  ASSERT_EQ(1u, sinks.records().size()) << "the library's records reach the logger untouched";

  api.KestSetLogCallback(&keepRecord, &received);
  ASSERT_EQ(kTriggerFailed, failOneTrigger());
  ASSERT_EQ(1u, received.size());
  const Received& record = received[0];
  EXPECT_EQ(kErrorLevel, record.level);
  EXPECT_EQ(0u, record.message.rfind("exception: ", 0)) << record.message;
  EXPECT_GT(record.message.size(), std::string("exception: ").size());
  EXPECT_EQ("debug/rtc/event_triggers/trigger_imetadataobserver_event.cpp", record.file);
  EXPECT_LT(0, record.line);
  EXPECT_EQ(0u, record.function.rfind("tevra::rtc::", 0)) << record.function;
  EXPECT_EQ(1u, sinks.records().size()) << "a record still reached the logger's sinks";

  api.KestSetLogCallback(nullptr, nullptr);
  ASSERT_EQ(kTriggerFailed, failOneTrigger());
  EXPECT_EQ(2u, sinks.records().size());
  EXPECT_EQ(1u, received.size());
}

TEST_F(HarnessLogs, LevelDropsRecordsBelowItAndRejectsUnknownLevels) {
  api.KestSetLogCallback(&keepRecord, &received);
  ASSERT_EQ(0, api.KestSetLogLevel(kCriticalLevel));
  failOneTrigger();
  EXPECT_TRUE(received.empty());
  ASSERT_EQ(0, api.KestSetLogLevel(kErrorLevel));
  failOneTrigger();
  EXPECT_EQ(1u, received.size());

  for (int32_t level : {-1, kOffLevel + 1}) {
    EXPECT_EQ(kBadArgument, api.KestSetLogLevel(level)) << level;
    EXPECT_EQ(spdlog::level::err, spdlog::default_logger_raw()->level()) << level;
  }
}

// A callback that changes the routing from inside itself is refused: swapping the sinks there would
// destroy the sink that is running it. The routing stays as it was and keeps working. Also after the
// callback wrote a record of its own, which ran it again inside itself.
TEST_F(HarnessLogs, CallbackCannotChangeTheRoutingFromInsideItself) {
  struct Reentrant {
    HarnessExports* api;
    std::function<int32_t()> failOne;
    int depth = 0;
    bool nestOnce = true;
    std::vector<int32_t> answers = {};
  } reentrant{&api, [this] { return failOneTrigger(); }};
  const auto replaceFromInside = [](void* user, int32_t, const char*, const char*, int32_t, const char*) {
    auto* state = static_cast<Reentrant*>(user);
    ++state->depth;
    if (state->nestOnce && state->depth == 1) {
      state->nestOnce = false;
      state->failOne();  // its record runs this callback once more, nested
    }
    state->answers.push_back(state->api->KestSetLogCallback(nullptr, nullptr));
    --state->depth;
  };
  ASSERT_EQ(0, api.KestSetLogCallback(replaceFromInside, &reentrant));
  failOneTrigger();
  failOneTrigger();
  EXPECT_EQ(std::vector<int32_t>(3, KEST_CALLED_FROM_CALLBACK), reentrant.answers)
      << "the nested record's callback, the outer one after it, and the second record's";
  EXPECT_EQ(0, api.KestSetLogCallback(nullptr, nullptr)) << "from outside a callback the change is made";
}

// Unloading the library gives spdlog's default logger, which outlives it, back the sinks a log callback
// took: a record written after the unload reaches them and nothing of the unloaded library. In a child
// process, which can unload the library the test program keeps loaded.
TEST_F(HarnessLogs, UnloadingTheLibraryGivesTheLoggerItsSinksBack) {
  const auto unload = [this] {
    const LogCapture sinks;
    if (api.KestSetLogCallback(&keepRecord, &received) != 0) _exit(2);
    if (failOneTrigger() != kTriggerFailed || received.size() != 1) _exit(3);
    if (!unloadHarnessLibrary(library)) _exit(4);
    spdlog::default_logger_raw()->error("after the unload");
    if (received.size() != 1) _exit(5);
    if (sinks.records().empty() || sinks.records().back().text != "after the unload") _exit(6);
    _exit(0);
  };
  EXPECT_EXIT(unload(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kest::test

// The call journal through the loaded harness library: what one entry holds for each kind of call and
// trigger and each mock kind, its bound, its sequence numbers, and its JSON text.
#include <array>
#include <string>

#include "tests/harness/harness_library.h"

namespace kest::test {
namespace {

using nlohmann::json;

constexpr int32_t kOnceCode = 11;
constexpr int32_t kStandingCode = -17;

json callEntry(int32_t engine, const char* name, const char* data, int32_t code, int32_t realCode,
               const char* mock, uint32_t bufferCount = 0) {
  return {{"kind", "call"},
          {"engine", engine},
          {"name", name ? json(name) : json()},
          {"data", data ? json(data) : json()},
          {"code", code},
          {"realCode", realCode},
          {"mock", mock},
          {"bufferCount", bufferCount}};
}

json triggerEntry(const char* target, int32_t engine, const char* name, const char* data, int32_t code) {
  return {{"kind", "trigger"},
          {target, engine},
          {"name", name ? json(name) : json()},
          {"data", data ? json(data) : json()},
          {"code", code}};
}

// The entries with their sequence numbers checked (consecutive from the first) and taken out.
// The entries without what differs from run to run: "seq", checked to count on by one, and "callbackUs",
// checked to stand exactly on the triggers whose callback ran (those answered 0 here).
json withoutSeq(const json& entries) {
  json stripped = json::array();
  for (std::size_t index = 0; index < entries.size(); ++index) {
    EXPECT_EQ(entries[0]["seq"].get<uint64_t>() + index, entries[index]["seq"].get<uint64_t>());
    json entry = entries[index];
    entry.erase("seq");
    const bool ran = entry["kind"] == "trigger" && entry["code"] == 0;
    EXPECT_EQ(ran, entry.contains("callbackUs")) << entry;
    if (ran) {
      EXPECT_GE(entry["callbackUs"].get<int64_t>(), 0) << entry;
    }
    entry.erase("callbackUs");
    stripped.push_back(entry);
  }
  return stripped;
}

TEST_F(Harness, JournalRecordsCallsTriggersAndEveryMockKindInOrder) {
  const EnginePtr first = newDebugEngine();
  const EnginePtr second = newDebugEngine();
  void* const fake = api.CreateFakeRtcEngine();
  void* const laterFake = api.CreateFakeRtcEngine();

  ASSERT_EQ(0, callApi(*first, "RtcEngine_initialize").code);
  const int32_t firstId = journal()["entries"][0]["engine"].get<int32_t>();
  const int32_t fakeId = static_cast<tevra::rtc::FakeIRtcEngine*>(fake)->harnessId;
  EXPECT_LT(0, firstId);
  EXPECT_LT(0, fakeId);
  EXPECT_EQ(fakeId + 1, static_cast<tevra::rtc::FakeIRtcEngine*>(laterFake)->harnessId);

  api.MockApiResult(kQuery, kStandingResult, sizeof kStandingResult);
  api.KestMockApiResultOnce(kQuery, kOnceResult, sizeof kOnceResult);
  api.KestMockApiReturnCodeOnce(kQuery, kOnceCode);
  api.KestMockApiReturnCodeOnce(kUnknownApi, kOnceCode);
  api.MockApiReturnCode(kEnter, kStandingCode);

  EXPECT_EQ(kOnceResult, callApi(*first, kQuery).result);
  std::array<void*, 2> buffers{};
  char buffer[kResultCapacity] = {};
  ApiCallParams withBuffers{};
  withBuffers.name = kQuery;
  withBuffers.data = "{}";
  withBuffers.result = buffer;
  withBuffers.buffers = buffers.data();
  withBuffers.bufferCount = buffers.size();
  EXPECT_EQ(kOnceCode, second->CallApi(&withBuffers));
  EXPECT_EQ(kStandingResult, callApi(*second, kQuery).result);
  EXPECT_EQ(kStandingCode, callApi(*first, kEnter, R"({"channel":"lobby"})").code);
  EXPECT_EQ(kUnknownApiCode, callApi(*first, kUnknownApi).code);
  EXPECT_EQ(0, trigger(first.get(), kJoin));
  ApiCallParams join{};
  join.name = kJoin;
  join.data = "{}";
  EXPECT_EQ(kNoObserver, api.TriggerEventWithFakeRtcEngine(fake, &join));
  EXPECT_EQ(0, api.TriggerEventWithFakeRtcEngine(nativeEngineOf(*first), &join));
  EXPECT_EQ(kNoObserver, first->CallApi(nullptr));
  EXPECT_EQ(kUnknownEvent, api.TriggerEventWithFakeApiEngine(nullptr, nullptr));

  const int32_t secondId = firstId + 1;
  const json expected = {
      callEntry(firstId, "RtcEngine_initialize", "{}", 0, 0, "none"),
      callEntry(firstId, kQuery, "{}", 0, 0, "resultOnce"),
      callEntry(secondId, kQuery, "{}", kOnceCode, 0, "codeOnce", buffers.size()),
      callEntry(secondId, kQuery, "{}", 0, 0, "result"),
      callEntry(firstId, kEnter, R"({"channel":"lobby"})", kStandingCode, 0, "code"),
      callEntry(firstId, kUnknownApi, "{}", kUnknownApiCode, kUnknownApiCode, "none"),
      triggerEntry("engine", firstId, kJoin, "{}", 0),
      triggerEntry("fakeEngine", fakeId, kJoin, "{}", kNoObserver),
      // The process-wide engine is not one CreateFakeRtcEngine made.
      triggerEntry("fakeEngine", 0, kJoin, "{}", 0),
      callEntry(firstId, nullptr, nullptr, kNoObserver, kNoObserver, "none"),
      triggerEntry("engine", 0, nullptr, nullptr, kUnknownEvent),
  };
  const json recorded = journal();
  EXPECT_EQ(0, recorded["dropped"]);
  EXPECT_EQ(expected, withoutSeq(recorded["entries"]));
  EXPECT_EQ(static_cast<int32_t>(expected.size()), api.KestJournalSize());
  // The failed call left the one-shot mock queued for the next call that succeeds.
  EXPECT_EQ(1, api.KestPendingOnceMocks(kUnknownApi));

  delete static_cast<tevra::rtc::FakeIRtcEngine*>(fake);
  delete static_cast<tevra::rtc::FakeIRtcEngine*>(laterFake);
}

TEST_F(Harness, JournalCopiesTextsAndReplacesBytesThatAreNotUtf8) {
  const EnginePtr engine = newDebugEngine();
  std::string name = "RtcEngine_\xff\xfe";
  std::string data = "{\"channel\":\"\xc3\"}";
  callApi(*engine, name.c_str(), data.c_str());
  // The journal holds copies: the caller's texts may change or go away.
  name.assign(name.size(), 'x');
  data.assign(data.size(), 'x');

  const json entry = journal()["entries"][0];
  EXPECT_EQ("RtcEngine_\xef\xbf\xbd\xef\xbf\xbd", entry["name"]);
  EXPECT_EQ("{\"channel\":\"\xef\xbf\xbd\"}", entry["data"]);
}

TEST_F(Harness, JournalDropsTheOldestBeyondItsLimitAndNeverReusesSequenceNumbers) {
  constexpr int32_t kLimit = 3;
  constexpr int kCalls = 5;
  const EnginePtr engine = newDebugEngine();
  ASSERT_EQ(0, api.KestJournalSetLimit(kLimit));
  for (int call = 0; call < kCalls; ++call) callApi(*engine, kQuery, std::to_string(call).c_str());

  json recorded = journal();
  EXPECT_EQ(kCalls - kLimit, recorded["dropped"]);
  ASSERT_EQ(static_cast<std::size_t>(kLimit), recorded["entries"].size());
  EXPECT_EQ("2", recorded["entries"][0]["data"]);
  EXPECT_EQ("4", recorded["entries"][kLimit - 1]["data"]);
  const uint64_t lastSeq = recorded["entries"][kLimit - 1]["seq"];

  // A lower limit drops at once, and counts what it drops.
  ASSERT_EQ(0, api.KestJournalSetLimit(1));
  recorded = journal();
  EXPECT_EQ(kCalls - 1, recorded["dropped"]);
  EXPECT_EQ("4", recorded["entries"][0]["data"]);

  // A negative limit changes nothing.
  EXPECT_EQ(kBadArgument, api.KestJournalSetLimit(-1));
  callApi(*engine, kQuery, "5");
  EXPECT_EQ(1, api.KestJournalSize());

  api.KestJournalClear();
  EXPECT_EQ(0, api.KestJournalSize());
  EXPECT_EQ(0, journal()["dropped"]);
  callApi(*engine, kQuery, "6");
  EXPECT_EQ(lastSeq + 2, journal()["entries"][0]["seq"].get<uint64_t>());

  // 0 stops recording, calls and triggers alike, and drops what was held.
  ASSERT_EQ(0, api.KestJournalSetLimit(0));
  callApi(*engine, kQuery);
  trigger(engine.get(), kJoin);
  EXPECT_EQ(0, api.KestJournalSize());
  EXPECT_EQ(json::array(), journal()["entries"]);
}

// Both text exports follow snprintf: the whole length back, at most `capacity` bytes written.
TEST_F(Harness, TextExportsFollowTheSnprintfContract) {
  const EnginePtr engine = newDebugEngine();
  callApi(*engine, kQuery);
  for (int32_t (*write)(char*, int32_t) :
       {api.KestJournalJson, api.KestListEventsJson, api.KestJournalSnapshotJson, api.KestSurfaceJson}) {
    const std::string whole = readText(write);
    const auto length = static_cast<int32_t>(whole.size());
    ASSERT_LT(1, length);
    EXPECT_EQ(length, write(nullptr, 0));

    constexpr char kFill = '#';
    struct Case {
      int32_t capacity;
      std::string written;  // the bytes before the NUL
    };
    for (const Case& row : {Case{1, ""}, Case{length / 2, whole.substr(0, length / 2 - 1)},
                            Case{length, whole.substr(0, length - 1)}, Case{length + 1, whole}}) {
      std::string buffer(static_cast<std::size_t>(length) + 2, kFill);
      EXPECT_EQ(length, write(buffer.data(), row.capacity)) << row.capacity;
      EXPECT_EQ(row.written, std::string(buffer.c_str())) << row.capacity;
      EXPECT_EQ(std::string(buffer.size() - row.capacity, kFill), buffer.substr(row.capacity))
          << "wrote past capacity " << row.capacity;
    }

    std::string untouched(4, kFill);
    EXPECT_EQ(kBadArgument, write(untouched.data(), -1));
    EXPECT_EQ(std::string(4, kFill), untouched);
    EXPECT_EQ(kBadArgument, write(nullptr, 1));
  }
}

}  // namespace
}  // namespace kest::test

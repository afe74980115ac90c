// The debug API engine over a scripted real API engine: how it is built, what it forwards, and how the
// process-wide mock table shapes each call's outcome.
#include "debug/debug_api_engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debug/kest_debugger.h"
#include "debug/rtc/fakes/fake_irtc_engine.h"
#include "tests/api/scripted_api_engine.h"
#include "tests/vtable.h"

namespace kest {
namespace {

using namespace std::string_literals;
using test::ScriptedApiEngine;
using test::ScriptedFactory;

// Drives the debug engine over scripted engines that answer a set code and text and note the
// record they receive. The mock tests record through the exports, call once and compare the code,
// the record's fields and the whole buffer with what was expected. The creation tests script a
// factory's answers and check which engine is kept, and the last test checks what outlives a debug
// engine. The mock table and gFakeEngine are shared by the whole process, so tests use names of
// their own and put back the handler they change.
constexpr std::ptrdiff_t kDestructorSlot = 0;

// Callers reach these methods by their position in the virtual table. A virtual method declared
// ahead of CallApi or GetNativeEngine would shift these numbers.
TEST(DebugApiEngineSlots, FollowTheApiEngineInterface) {
  EXPECT_EQ(1, test::slotOf(&IApiEngineBase::CallApi, kDestructorSlot));
  EXPECT_EQ(1, test::slotOf(&KestDebugApiEngine::CallApi, kDestructorSlot));
  EXPECT_EQ(2, test::slotOf(&KestDebugApiEngine::GetNativeEngine, kDestructorSlot));
}

// A record whose every field holds a recognisable value, over a result buffer filled with '#'.
struct Record {
  static constexpr std::size_t kBufferSize = 24;
  static constexpr char kFill = '#';
  static constexpr uint64_t kReserved1 = 0x1111222233334444;
  static constexpr uint64_t kReserved2 = 0x5555666677778888;
  static constexpr uint32_t kBufferCount = 3;

  // The record points into its own members: name, buffer and buffers. It must therefore outlive
  // the call.
  explicit Record(const std::string& apiName) : name(apiName) {
    params.name = name.c_str();
    params.data = data;
    params.reserved1 = kReserved1;
    params.result = buffer.data();
    params.buffers = buffers;
    params.reserved2 = kReserved2;
    params.bufferCount = kBufferCount;
  }
  // A copy's params would still point into the original's name and buffer, so copying is ruled
  // out.
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  // The buffer is `prefix` followed by untouched fill.
  std::string expectedBuffer(const std::string& prefix) const {
    // The prefix must not exceed kBufferSize, or the subtraction wraps round. For kRealWritten, 13
    // bytes with its NUL, 11 fill characters follow.
    return prefix + std::string(kBufferSize - prefix.size(), kFill);
  }
  // Returns all 24 bytes, including any NUL, so a stray write past the expected text shows up.
  std::string bufferText() const { return buffer; }

  // Every field but the result bytes is as it was built.
  void expectFieldsUntouched() const {
    // These compare addresses, not text: the call must not swap a pointer even for one to equal
    // content.
    EXPECT_EQ(name.c_str(), params.name);
    EXPECT_EQ(data, params.data);
    EXPECT_EQ(kReserved1, params.reserved1);
    EXPECT_EQ(buffer.data(), params.result);
    EXPECT_EQ(buffers, params.buffers);
    EXPECT_EQ(kReserved2, params.reserved2);
    EXPECT_EQ(kBufferCount, params.bufferCount);
  }

  std::string name;
  const char* data = "{\"value\":1}";
  std::string buffer = std::string(kBufferSize, kFill);
  void* buffers[kBufferCount] = {};
  ApiCallParams params{};
};

// One mock recorded through the exports; names are relative to the row.
struct Mock {
  // Selects the export used: kResult reads only bytes, kCode only code.
  enum Kind { kResult, kCode } kind;
  std::string name;
  std::string bytes = {};
  int32_t code = 0;
};

struct MockCase {
  const char* label;
  // Recorded in this order; for one name, a later mock replaces the earlier one whole, whichever
  // kind it was.
  std::vector<Mock> mocks;
  int32_t realCode;
  std::string realText;  // written with its terminator by the real call; empty: it writes nothing
  std::string callName;
  // True calls through the engine built after the mocks were recorded, false through the one built
  // before them.
  bool throughLaterEngine;
  int32_t expectedCode;
  std::string expectedPrefix;  // the buffer afterwards, before the untouched fill
};

const std::string kReal = "{\"result\":1}";
// Appending the character puts the terminator inside the string, so comparisons cover the NUL the
// real call writes.
const std::string kRealWritten = kReal + '\0';

// A mocked result overwrites just its own length and adds no terminator: MOCK over {"result":1}
// replaces the first four bytes and leaves sult":1} with its NUL. A 16-byte mock over {} covers
// the real text and its NUL, and fill follows directly. A negative real code suppresses both kinds
// of mock, so those rows expect -3 and only what the real call wrote. The s suffix keeps embedded
// NULs in the literals.
const MockCase kMockCases[] = {
    {"no mock", {}, 0, kReal, "plain", false, 0, kRealWritten},
    {"result only: real code kept, leading bytes replaced",
     {{Mock::kResult, "api", "MOCK"}},
     5,
     kReal,
     "api",
     false,
     5,
     "MOCKsult\":1}\0"s},
    {"code only: buffer as the real call left it",
     {{Mock::kCode, "api", "", 42}},
     0,
     kReal,
     "api",
     false,
     42,
     kRealWritten},
    {"negative mocked code", {{Mock::kCode, "api", "", -9}}, 0, kReal, "api", false, -9, kRealWritten},
    {"result then code: only the code",
     {{Mock::kResult, "api", "MOCK"}, {Mock::kCode, "api", "", 42}},
     0,
     kReal,
     "api",
     false,
     42,
     kRealWritten},
    {"code then result: only the result",
     {{Mock::kCode, "api", "", 42}, {Mock::kResult, "api", "MOCK"}},
     3,
     kReal,
     "api",
     false,
     3,
     "MOCKsult\":1}\0"s},
    {"second result of another length alone",
     {{Mock::kResult, "api", "A-LONGER-MOCK"}, {Mock::kResult, "api", "xy"}},
     0,
     kReal,
     "api",
     false,
     0,
     "xyresult\":1}\0"s},
    {"empty result copies nothing", {{Mock::kResult, "api", ""}}, 0, kReal, "api", false, 0, kRealWritten},
    {"bytes with NUL copied whole",
     {{Mock::kResult, "api", "a\0b"s}},
     0,
     kReal,
     "api",
     false,
     0,
     "a\0besult\":1}\0"s},
    {"result longer than the real one",
     {{Mock::kResult, "api", "0123456789ABCDEF"}},
     0,
     "{}",
     "api",
     false,
     0,
     "0123456789ABCDEF"},
    {"real failure with code mocked: failure, untouched",
     {{Mock::kCode, "api", "", 0}},
     -3,
     "",
     "api",
     false,
     -3,
     ""},
    {"real failure with result mocked: only the real bytes",
     {{Mock::kResult, "api", "MOCK"}},
     -3,
     kReal,
     "api",
     false,
     -3,
     kRealWritten},
    {"names differing in case are separate",
     {{Mock::kCode, "getValue", "", 42}},
     0,
     kReal,
     "GetValue",
     false,
     0,
     kRealWritten},
    {"mock applies through an engine created later",
     {{Mock::kCode, "api", "", 42}},
     0,
     kReal,
     "api",
     true,
     42,
     kRealWritten},
};

// Rows share the process-wide table, so each row works under its own name prefix. The engine `early`
// exists before any mock of the row is recorded.
TEST(DebugApiEngineMocks, ApplyAfterTheRealCallAsRecorded) {
  int row = 0;
  for (const MockCase& testCase : kMockCases) {
    SCOPED_TRACE(testCase.label);
    // Gives names such as mockCase1_api, so a mock left in the table by one row can't answer in
    // another.
    const std::string prefix = "mockCase" + std::to_string(row++) + "_";
    ScriptedApiEngine real(testCase.realCode, testCase.realText);
    const auto early = test::debugEngineOver(&real);

    for (const Mock& mock : testCase.mocks) {
      const std::string name = prefix + mock.name;
      if (mock.kind == Mock::kResult) {
        // The length is passed explicitly, so a mock such as a, NUL, b is recorded at all three
        // bytes.
        MockApiResult(name.c_str(), mock.bytes.data(), static_cast<int32_t>(mock.bytes.size()));
      } else {
        MockApiReturnCode(name.c_str(), mock.code);
      }
    }
    const auto later = test::debugEngineOver(&real);
    KestDebugApiEngine& engine = testCase.throughLaterEngine ? *later : *early;

    Record record(prefix + testCase.callName);
    // Taken after the row's mocks are recorded, so a later difference can come only from the call.
    // Looking up a name without a mock must not create an entry.
    const std::size_t entriesBefore = gMockTable.size();
    EXPECT_EQ(testCase.expectedCode, engine.CallApi(&record.params));

    // The real engine is called once even when a code is mocked, and it gets the caller's own
    // record, not a copy.
    EXPECT_EQ(1, real.calls);
    EXPECT_EQ(&record.params, real.lastRecord) << "the real engine got another record";
    EXPECT_EQ(record.params.reserved1, real.seen.reserved1);
    EXPECT_EQ(record.params.buffers, real.seen.buffers);
    EXPECT_EQ(record.params.reserved2, real.seen.reserved2);
    EXPECT_EQ(record.params.bufferCount, real.seen.bufferCount);
    record.expectFieldsUntouched();
    EXPECT_EQ(record.expectedBuffer(testCase.expectedPrefix), record.bufferText());
    EXPECT_EQ(entriesBefore, gMockTable.size()) << "the call inserted a table entry";
  }
}

TEST(DebugApiEngineMocks, NullInputsOfTheMockExports) {
  struct Case {
    const char* label;
    // A plain function pointer, which lambdas without captures convert to. The null-name rows
    // ignore the argument, but the lookup below still uses the row's name.
    void (*record)(const char* name);
    bool expectEntry;
    MockEntry expected;
  };
  const Case cases[] = {
      {"null name ignored by the result mock",
       [](const char*) { MockApiResult(nullptr, "abc", 3); },
       false,
       {}},
      {"null name ignored by the code mock", [](const char*) { MockApiReturnCode(nullptr, 3); }, false, {}},
      {"null bytes record an empty result",
       [](const char* name) { MockApiResult(name, nullptr, 3); },
       true,
       {kMockResult, 0, ""}},
      {"negative length records an empty result",
       [](const char* name) { MockApiResult(name, "abc", -1); },
       true,
       {kMockResult, 0, ""}},
  };
  int row = 0;
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    const std::string name = "nullInput" + std::to_string(row++);
    const std::size_t entriesBefore = gMockTable.size();
    testCase.record(name.c_str());
    const auto entry = gMockTable.find(name);
    ASSERT_EQ(testCase.expectEntry, entry.has_value());
    // The size check also catches an entry stored under some other name, which the lookup by the
    // row's name would miss.
    EXPECT_EQ(entriesBefore + (testCase.expectEntry ? 1 : 0), gMockTable.size());
    // Rows that expect no entry have nothing more to compare.
    if (!entry) continue;
    EXPECT_EQ(testCase.expected.flags, entry->flags);
    EXPECT_EQ(testCase.expected.returnCode, entry->returnCode);
    EXPECT_EQ(testCase.expected.result, entry->result);
  }
}

// With no buffer to write to, the call skips the mocked bytes and still answers the real code.
TEST(DebugApiEngineMocks, NullResultBufferGetsNoMockedBytes) {
  ScriptedApiEngine real(0);
  const auto engine = test::debugEngineOver(&real);
  MockApiResult("nullResultBuffer", "MOCK", 4);
  Record record("nullResultBuffer");
  record.params.result = nullptr;
  EXPECT_EQ(0, engine->CallApi(&record.params));
  EXPECT_EQ(record.expectedBuffer(""), record.bufferText());
}

struct CreationCase {
  const char* label;
  // The two answers are what the factory returns to the first and second request. With -1 then 1,
  // the first request gets null, so a second is made and engine 1 is kept.
  int firstAnswer;  // index into the fixture's engines, or -1 for null
  int secondAnswer;
  std::size_t expectedRequests;
  int expectedEngine;  // -1 for null
};

const CreationCase kCreationCases[] = {
    {"first attempt succeeds", 0, 1, 1, 0},
    {"second attempt over no engine", -1, 1, 2, 1},
    {"both attempts fail", -1, -1, 2, -1},
};

TEST(DebugApiEngineCreation, AsksOverTheFakeEngineThenOverNone) {
  ScriptedApiEngine engines[2];
  for (const CreationCase& testCase : kCreationCases) {
    SCOPED_TRACE(testCase.label);
    auto pick = [&](int index) -> IApiEngineBase* { return index < 0 ? nullptr : &engines[index]; };
    // Each row counts its requests from zero, so scripting new answers must also clear the
    // recorded requests.
    ScriptedFactory::script({pick(testCase.firstAnswer), pick(testCase.secondAnswer)});
    const std::unique_ptr<KestDebugApiEngine> debug(
        createDebugApiEngine(&ScriptedFactory::create, &gFakeEngine));

    // An assertion that stops the test, because the lines below index into the requests.
    ASSERT_EQ(testCase.expectedRequests, ScriptedFactory::requests.size());
    // The cast gives the address of the interface the factory receives, which may differ from the
    // address of the whole object.
    EXPECT_EQ(static_cast<tevra::rtc::IRtcEngineEx*>(&gFakeEngine), ScriptedFactory::requests[0]);
    if (testCase.expectedRequests > 1) {
      EXPECT_EQ(nullptr, ScriptedFactory::requests[1]);
    }
    // When both attempts fail, a debug engine is still built: its API engine is null, but it keeps
    // the native engine.
    EXPECT_EQ(pick(testCase.expectedEngine), debug->apiEngine);
    EXPECT_EQ(&gFakeEngine, debug->nativeEngine);
    EXPECT_EQ(&gFakeEngine, debug->GetNativeEngine());
  }
}

TEST(DebugApiEngineCreation, WithoutApiEngineAnswersNoEngineAndTouchesNothing) {
  ScriptedFactory::script({nullptr, nullptr});
  const std::unique_ptr<KestDebugApiEngine> debug(
      createDebugApiEngine(&ScriptedFactory::create, &gFakeEngine));
  ASSERT_EQ(nullptr, debug->apiEngine);

  // Recorded to show that a mock can't stand in for a missing API engine: the answer stays
  // kNoApiEngine and the buffer keeps its fill.
  MockApiResult("noApiEngine", "MOCK", 4);
  Record record("noApiEngine");
  EXPECT_EQ(kNoApiEngine, debug->CallApi(&record.params));
  record.expectFieldsUntouched();
  EXPECT_EQ(record.expectedBuffer(""), record.bufferText());

  EXPECT_EQ(kNoApiEngine, debug->CallApi(nullptr));
}

// A null record gets the same code as a missing API engine, and it is rejected before the real
// engine is reached, so the call count stays 0.
TEST(DebugApiEngineCreation, NullRecordAnswersNoEngineWithoutCallingThrough) {
  ScriptedApiEngine real(0);
  const auto debug = test::debugEngineOver(&real);
  EXPECT_EQ(kNoApiEngine, debug->CallApi(nullptr));
  EXPECT_EQ(0, real.calls);
}

// A handler stand-in that is never called: the fake engine only stores it.
tevra::rtc::IRtcEngineEventHandler* const kSomeHandler =
    reinterpret_cast<tevra::rtc::IRtcEngineEventHandler*>(static_cast<std::uintptr_t>(0x1000));

TEST(DebugApiEngineDestruction, FreesOnlyItself) {
  ScriptedApiEngine real(0);
  // The fake engine is shared by the process, so its handler is saved here and put back at the
  // end.
  tevra::rtc::IRtcEngineEventHandler* const handlerBefore = gFakeEngine.getEventHandler();
  gFakeEngine.setEventHandler(kSomeHandler);
  MockApiReturnCode("destruction", 42);
  const int destroyedBefore = ScriptedApiEngine::destroyed;

  // Builds a debug engine and destroys it at once; the checks below look at what must survive.
  test::debugEngineOver(&real).reset();

  EXPECT_EQ(destroyedBefore, ScriptedApiEngine::destroyed) << "the real API engine was destroyed";
  EXPECT_EQ(0, real.calls);
  EXPECT_EQ(kSomeHandler, gFakeEngine.getEventHandler());
  // The mock was recorded before the first engine went away. The real engine answers 0, so 42 here
  // shows that the table entry outlived it.
  const auto later = test::debugEngineOver(&real);
  Record record("destruction");
  EXPECT_EQ(42, later->CallApi(&record.params));
  // The checks above don't return early on failure, so this restore is still reached when one
  // fails.
  gFakeEngine.setEventHandler(handlerBefore);
}

}  // namespace
}  // namespace kest

// One-shot mocks and mocks that end, through the loaded harness library.
#include <string>

#include "tests/harness/harness_library.h"

namespace kest::test {
namespace {

// Queues mocks on API names, calls those APIs through a debug engine, and compares the code, the
// result text and the number of mocks still queued. Each API can hold one standing mock, which
// stays in force, and a queue of one-shot mocks, which successful calls use up first. Mocks are
// set on the loaded library, not on an engine, so the exact counts here rely on the fixture
// calling KestReset before each test.
constexpr int32_t kFirstCode = 21;
constexpr int32_t kSecondCode = -22;
constexpr int32_t kStandingCode = 5;

// First in, first out, one per successful call, before the standing mock; a failing call takes none.
TEST_F(Harness, OneShotMocksApplyInOrderThenTheStandingMockAgain) {
  const EnginePtr engine = newDebugEngine();
  api.MockApiReturnCode(kQuery, kStandingCode);
  api.KestMockApiReturnCodeOnce(kQuery, kFirstCode);
  // The length passed counts the terminating NUL: 13 for these 12 characters.
  api.KestMockApiResultOnce(kQuery, kOnceResult, sizeof kOnceResult);
  api.KestMockApiReturnCodeOnce(kQuery, kSecondCode);
  api.KestMockApiReturnCodeOnce(kUnknownApi, kFirstCode);
  EXPECT_EQ(3, api.KestPendingOnceMocks(kQuery));
  // A null name counts the queues of all APIs, here 3 + 1; the standing mock is not counted.
  EXPECT_EQ(4, api.KestPendingOnceMocks(nullptr));

  struct Expected {
    int32_t code;
    const char* result;
  };
  // A one-shot mock hides the standing one entirely: the second step expects code 0 beside the
  // mocked result, not the standing 5. Code mocks leave the real result text in the buffer.
  for (const Expected& step :
       {Expected{kFirstCode, kRealResult}, Expected{0, kOnceResult}, Expected{kSecondCode, kRealResult},
        Expected{kStandingCode, kRealResult}, Expected{kStandingCode, kRealResult}}) {
    const CallOutcome outcome = callApi(*engine, kQuery);
    EXPECT_EQ(step.code, outcome.code);
    EXPECT_EQ(step.result, outcome.result);
  }
  EXPECT_EQ(0, api.KestPendingOnceMocks(kQuery));

  EXPECT_EQ(kUnknownApiCode, callApi(*engine, kUnknownApi).code);
  EXPECT_EQ(1, api.KestPendingOnceMocks(kUnknownApi));
  EXPECT_EQ(1, api.KestPendingOnceMocks(nullptr));
}

// A standing mock recorded later replaces the standing one only: the queue stays.
TEST_F(Harness, StandingMocksLeaveTheQueueAlone) {
  const EnginePtr engine = newDebugEngine();
  api.KestMockApiReturnCodeOnce(kQuery, kFirstCode);
  api.MockApiResult(kQuery, kStandingResult, sizeof kStandingResult);
  api.MockApiReturnCode(kQuery, kStandingCode);
  EXPECT_EQ(1, api.KestPendingOnceMocks(kQuery));
  // The first call takes 21 from the queue; the second finds it empty and falls back to the
  // standing 5.
  EXPECT_EQ(kFirstCode, callApi(*engine, kQuery).code);
  EXPECT_EQ(kStandingCode, callApi(*engine, kQuery).code);
}

TEST_F(Harness, ClearingMocksEndsThemForOneApiOrForAll) {
  const EnginePtr engine = newDebugEngine();
  api.MockApiReturnCode(kQuery, kStandingCode);
  api.KestMockApiReturnCodeOnce(kQuery, kFirstCode);
  api.MockApiReturnCode(kEnter, kStandingCode);
  api.KestMockApiReturnCodeOnce(kEnter, kFirstCode);

  api.KestClearMock(kQuery);
  EXPECT_EQ(0, api.KestPendingOnceMocks(kQuery));
  EXPECT_EQ(0, callApi(*engine, kQuery).code);
  EXPECT_EQ(kRealResult, callApi(*engine, kQuery).result);
  EXPECT_EQ(1, api.KestPendingOnceMocks(kEnter));
  // This uses up the last one-shot mock, so after KestClearMocks it is the code 0, not the empty
  // queue, that shows the standing mock ended.
  EXPECT_EQ(kFirstCode, callApi(*engine, kEnter).code);

  api.KestClearMocks();
  EXPECT_EQ(0, api.KestPendingOnceMocks(nullptr));
  EXPECT_EQ(0, callApi(*engine, kEnter).code);
}

// Null names are ignored; null bytes or a negative length queue an empty result, which leaves the real
// result in place.
TEST_F(Harness, BadArgumentsToTheMockExportsChangeNothingOrQueueAnEmptyResult) {
  const EnginePtr engine = newDebugEngine();
  api.KestMockApiResultOnce(nullptr, kOnceResult, sizeof kOnceResult);
  api.KestMockApiReturnCodeOnce(nullptr, kFirstCode);
  api.KestClearMock(nullptr);
  EXPECT_EQ(0, api.KestPendingOnceMocks(nullptr));

  api.KestMockApiResultOnce(kQuery, nullptr, sizeof kOnceResult);
  api.KestMockApiResultOnce(kQuery, kOnceResult, -1);
  EXPECT_EQ(2, api.KestPendingOnceMocks(kQuery));
  for (int call = 0; call < 2; ++call) {
    const CallOutcome outcome = callApi(*engine, kQuery);
    EXPECT_EQ(0, outcome.code);
    EXPECT_EQ(kRealResult, outcome.result);
  }
  // Entry 1 is the second call: the journal names the mock even though the result text stayed the
  // real one.
  EXPECT_EQ("resultOnce", journal()["entries"][1]["mock"]);
}

TEST_F(Harness, ResetRemovesEveryMockAndEmptiesTheJournal) {
  const EnginePtr engine = newDebugEngine();
  api.MockApiReturnCode(kQuery, kStandingCode);
  api.KestMockApiResultOnce(kEnter, kOnceResult, sizeof kOnceResult);
  // The standing mock answers this call, giving the reset a journal entry to remove besides the
  // mock still queued for kEnter.
  callApi(*engine, kQuery);
  ASSERT_EQ(1, api.KestJournalSize());

  api.KestReset();
  EXPECT_EQ(0, api.KestJournalSize());
  EXPECT_EQ(0, api.KestPendingOnceMocks(nullptr));
  EXPECT_EQ(0, callApi(*engine, kQuery).code);
  EXPECT_EQ("none", journal()["entries"][0]["mock"]);
}

}  // namespace
}  // namespace kest::test

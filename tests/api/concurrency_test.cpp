// Several threads recording mocks and calling through their own debug engines at once, each on names of its
// own and all on one shared name. Run under ThreadSanitizer by the tsan preset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "debug/debug_api_engine.h"
#include "debug/kest_debugger.h"
#include "tests/api/scripted_api_engine.h"

namespace kest {
namespace {

// Runs four workers, each on its own thread with its own debug engine and scripted real engine, so
// the mock table is what they contend for. Each round checks a name only that worker records,
// where its latest mock must answer, then a name all of them record, where another thread's mock
// may answer. Workers collect failures instead of asserting, and the test reads them after joining
// every thread.
constexpr int kThreads = 4;
constexpr int kRounds = 300;
// Must stay above kRounds so that threads' code ranges don't overlap: thread 2 in round 17 mocks
// 2017, and its last code is 2299.
constexpr int kCodesPerThread = 1000;
constexpr int32_t kRealCode = 1;
constexpr std::size_t kBufferSize = 32;
const std::string kRealText = "real-text";
const char kSharedName[] = "concurrency_shared";
// Every shared result has this length, so a copy is recognisable whole.
const std::string kSharedResultPrefix = "shared-";

std::string sharedResult(int thread) { return kSharedResultPrefix + std::to_string(thread); }

struct Worker {
  int index = 0;
  std::unique_ptr<test::ScriptedApiEngine> real;
  std::unique_ptr<KestDebugApiEngine> debug;
  std::vector<std::string> failures;

  int32_t call(const std::string& name, std::string& buffer) {
    // Refilled before each call, so bytes left by an earlier call can't satisfy a check.
    buffer.assign(kBufferSize, '#');
    ApiCallParams params{};
    params.name = name.c_str();
    params.data = "{}";
    params.result = buffer.data();
    return debug->CallApi(&params);
  }
  void check(bool condition, const std::string& what) {
    if (!condition) failures.push_back(what);
  }

  void run() {
    const std::string own = "concurrency_own" + std::to_string(index);
    std::string buffer;
    for (int round = 0; round < kRounds; ++round) {
      const int32_t code = index * kCodesPerThread + round;
      MockApiReturnCode(own.c_str(), code);
      check(call(own, buffer) == code, "own mocked code");

      // Recording a result drops the code mocked just above, so the real code comes back.
      const std::string bytes = "r" + std::to_string(round);
      MockApiResult(own.c_str(), bytes.data(), static_cast<int32_t>(bytes.size()));
      check(call(own, buffer) == kRealCode && buffer.compare(0, bytes.size(), bytes) == 0,
            "own mocked result");

      if (round % 2 == 0) {
        MockApiReturnCode(kSharedName, code);
      } else {
        const std::string shared = sharedResult(index);
        MockApiResult(kSharedName, shared.data(), static_cast<int32_t>(shared.size()));
      }
      const int32_t sharedCode = call(kSharedName, buffer);
      // Another thread may record between this worker's mock and its call, so either kind is
      // accepted, but not a mix. A code such as 2017 passes because 2017 % 1000 is 17, below
      // kRounds, and it must come with the real text.
      const bool mockedCode =
          sharedCode >= 0 && sharedCode % kCodesPerThread < kRounds && buffer.c_str() == kRealText;
      const bool mockedResult =
          sharedCode == kRealCode && buffer.compare(0, kSharedResultPrefix.size(), kSharedResultPrefix) == 0;
      check(mockedCode || mockedResult, "shared name: one whole mock");
    }
  }
};

TEST(DebugApiEngineConcurrency, MocksAndCallsFromSeveralThreads) {
  std::vector<Worker> workers(kThreads);
  for (int index = 0; index < kThreads; ++index) {
    Worker& worker = workers[index];
    worker.index = index;
    worker.real = std::make_unique<test::ScriptedApiEngine>(kRealCode, kRealText);
    worker.debug = test::debugEngineOver(worker.real.get());
  }
  std::vector<std::thread> threads;
  // The threads hold references into the vector, so it must not grow while they run.
  for (Worker& worker : workers) threads.emplace_back([&worker] { worker.run(); });
  for (std::thread& thread : threads) thread.join();

  for (const Worker& worker : workers) {
    SCOPED_TRACE("thread " + std::to_string(worker.index));
    EXPECT_TRUE(worker.failures.empty())
        << worker.failures.size() << " failures, first: " << worker.failures[0];
    // Mocks apply after the real call and don't replace it: three calls a round make 900.
    EXPECT_EQ(3 * kRounds, worker.real->calls);
  }
}

}  // namespace
}  // namespace kest

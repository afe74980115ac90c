// What a debug API engine adds to one API call of the stand-in, next to what one GoogleMock call costs.
// DebugEngineOverStandIn against StandInDirect gives the relative cost; DebugEngineOverIdleEngine gives the
// debug engine's own cost alone, to set against GoogleMockCall. HarnessEngineOverStandIn is the harness
// library's debug engine, with its journal doing all, part or none of its work. The machine is shared, so
// compare medians:
//   api_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <string_view>

#include "debug/debug_api_engine.h"
#include "debug/harness/harness_state.h"
#include "debug/rtc/fakes/fake_irtc_engine.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace {

constexpr char kApi[] = "RtcEngine_enterChannel";
constexpr char kData[] = R"({"token":"t","channel":"demo","localUid":7})";
// The stand-in's cheapest call, where what the debug engine adds weighs most.
constexpr char kCheapApi[] = "RtcEngine_queryHardwareEncoderAvailable";
constexpr char kCheapData[] = "{}";
constexpr char kMockedResult[] = "{\"result\":5}";
constexpr int kUnrelatedMockCount = 1000;
constexpr int32_t kUnrelatedCode = 3;

// One call record with a result buffer, reused by every iteration.
struct Record {
  explicit Record(const char* name = kApi, const char* data = kData) {
    params.name = name;
    params.data = data;
    params.result = buffer;
  }
  char buffer[TEVRA_WRAPPER_RESULT_CAPACITY] = {};
  ApiCallParams params{};
};

// Argument 1 of the benchmarks that take one: 0 the enter call, 1 the cheapest call.
Record recordFor(const benchmark::State& state, int argument) {
  return state.range(argument) == 0 ? Record() : Record(kCheapApi, kCheapData);
}

void runCalls(benchmark::State& state, IApiEngineBase& engine, Record record = Record()) {
  for (auto _ : state) benchmark::DoNotOptimize(engine.CallApi(&record.params));
}

struct StandIn {
  StandIn() : engine(CreateKestApiEngine(static_cast<tevra::rtc::IRtcEngineEx*>(&kest::gFakeEngine))) {}
  std::unique_ptr<IApiEngineBase> engine;
};

// A real API engine that does nothing: through a debug engine, what is measured is the debug engine alone.
class IdleApiEngine : public IApiEngineBase {
 public:
  int32_t CallApi(ApiCallParams* /*params*/) override { return 0; }
};
IdleApiEngine gIdleEngine;
IApiEngineBase* idleEngine(void* /*nativeEngine*/) { return &gIdleEngine; }

std::unique_ptr<kest::KestDebugApiEngine> debugEngineOver(kest::ApiEngineFactory factory) {
  return std::unique_ptr<kest::KestDebugApiEngine>(kest::createDebugApiEngine(factory, &kest::gFakeEngine));
}

void StandInDirect(benchmark::State& state) {
  StandIn standIn;
  runCalls(state, *standIn.engine, recordFor(state, 0));
}

// The table only grows, so the cases run in this order: empty, then 1,000 unrelated names, then the name
// itself mocked on top. Each case runs over the stand-in and over the idle engine.
enum TableState { kNoMock, kUnrelatedMocks, kNameMocked };

void prepareTable(TableState table) {
  if (table == kNoMock) return;
  for (int index = 0; index < kUnrelatedMockCount; ++index) {
    kest::gMockTable.mockReturnCode("RtcEngine_unrelated" + std::to_string(index), kUnrelatedCode);
  }
  if (table == kNameMocked) {
    kest::gMockTable.mockResult(kApi, std::string_view(kMockedResult, sizeof kMockedResult));
  }
}

void DebugEngineOverStandIn(benchmark::State& state) {
  prepareTable(static_cast<TableState>(state.range(0)));
  const auto engine = debugEngineOver(&CreateKestApiEngine);
  runCalls(state, *engine, recordFor(state, 1));
}

void DebugEngineOverIdleEngine(benchmark::State& state) {
  prepareTable(static_cast<TableState>(state.range(0)));
  const auto engine = debugEngineOver(&idleEngine);
  runCalls(state, *engine);
}

// The harness library's engines record every call into its journal, bounded as by default, so that a long
// run also pays for dropping the oldest entry, and count it in the surface counts. Argument 0 says how much
// of that runs: 0 none (the journal stopped at limit 0, nothing counted), 1 the counts alone (limit 0),
// 2 both, as by default. 2 against 0 is all the journal costs a call; 2 against 1 its entries alone.
enum JournalWork { kNoJournal, kCountsAlone, kWholeJournal };

void HarnessEngineOverStandIn(benchmark::State& state) {
  const auto work = static_cast<JournalWork>(state.range(0));
  kest::harness::gJournal.clear();
  kest::harness::gJournal.setLimit(work == kWholeJournal ? kest::CallJournal::kDefaultLimit : 0);
  kest::harness::gJournal.countSurface(work != kNoJournal);
  const std::unique_ptr<kest::KestDebugApiEngine> engine(
      kest::createDebugApiEngine(&CreateKestApiEngine, &kest::gFakeEngine, &kest::harness::gCalls, 1));
  runCalls(state, *engine, recordFor(state, 1));
  if (work == kWholeJournal && kest::harness::gJournal.size() == 0)
    state.SkipWithError("nothing was journaled");
  kest::harness::gJournal.setLimit(kest::CallJournal::kDefaultLimit);
  kest::harness::gJournal.countSurface(true);
}

class MockApiEngine : public IApiEngineBase {
 public:
  MOCK_METHOD(int32_t, CallApi, (ApiCallParams * params), (override));
};

void GoogleMockCall(benchmark::State& state) {
  ::testing::NiceMock<MockApiEngine> engine;
  ON_CALL(engine, CallApi(::testing::_)).WillByDefault(::testing::Return(0));
  runCalls(state, engine);
}

// Each over the enter call (0) and the cheapest call (1).
BENCHMARK(StandInDirect)->Arg(0)->Arg(1);
BENCHMARK(DebugEngineOverStandIn)->Args({kNoMock, 0})->Args({kNoMock, 1});
BENCHMARK(DebugEngineOverIdleEngine)->Arg(kNoMock);
BENCHMARK(HarnessEngineOverStandIn)
    ->Args({kWholeJournal, 0})
    ->Args({kWholeJournal, 1})
    ->Args({kCountsAlone, 1})
    ->Args({kNoJournal, 1});
BENCHMARK(DebugEngineOverStandIn)->Args({kUnrelatedMocks, 0})->Args({kUnrelatedMocks, 1});
BENCHMARK(DebugEngineOverIdleEngine)->Arg(kUnrelatedMocks);
BENCHMARK(DebugEngineOverStandIn)->Args({kNameMocked, 0});
BENCHMARK(DebugEngineOverIdleEngine)->Arg(kNameMocked);
BENCHMARK(GoogleMockCall);

}  // namespace

BENCHMARK_MAIN();

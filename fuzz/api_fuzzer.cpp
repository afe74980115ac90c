// Arbitrary sequences of mocks, API calls and trigger calls through debug engines. A model of the mock
// table, kept beside the process-wide one, predicts what every call may answer and what it leaves in the
// caller's result buffer.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "debug/kest_debugger.h"
#include "fuzz/fuzz_check.h"
#include "wrapper/api_table.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace {

enum class Op : uint8_t {
  kMockResult,
  kMockReturnCode,
  kCallApi,
  kCallWithoutRecord,
  kCreateEngine,
  kDestroyEngine,
  kTrigger,
  kMaxValue = kTrigger,
};

constexpr std::size_t kMaxEngines = 4;
constexpr std::size_t kMaxText = 256;
constexpr char kUntouched = '\x7f';
// The codes the stand-in answers by itself: success, and its failures.
constexpr int32_t kRealCodes[] = {0, -1, -2, -4, -7};
constexpr int32_t kNoEngine = -7;
constexpr int32_t kTriggerCodes[] = {0, -1, -2, -7, -10086};

struct Mock {
  bool returnsCode = false;
  int32_t code = 0;
  std::string result;  // copied when !returnsCode
};

// The process-wide table outlives each input, so its model does too.
std::map<std::string, Mock> gModel;
std::size_t gLongestResult = 0;

struct EngineDeleter {
  void operator()(IApiEngineBase* engine) const { delete engine; }
};
using EnginePtr = std::unique_ptr<IApiEngineBase, EngineDeleter>;

template <std::size_t N>
bool isOneOf(int32_t code, const int32_t (&codes)[N]) {
  return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// A name the stand-in knows, most of the time, so that calls get past the lookup.
std::string pickName(FuzzedDataProvider& input) {
  static const std::vector<std::string_view> known = tevra_wrapper::apiNames();
  if (input.ConsumeBool())
    return std::string(known[input.ConsumeIntegralInRange<std::size_t>(0, known.size() - 1)]);
  return input.ConsumeRandomLengthString(kMaxText);
}

void mockResult(FuzzedDataProvider& input) {
  const bool nullName = input.ConsumeBool();
  const std::string name = pickName(input);
  const bool nullBytes = input.ConsumeBool();
  const std::string bytes = input.ConsumeRandomLengthString(kMaxText);
  // Negative lengths are accepted input; positive ones never run past the bytes given.
  int32_t length = input.ConsumeIntegral<int32_t>();
  if (length > 0) length = std::min<int32_t>(length, static_cast<int32_t>(bytes.size()));
  MockApiResult(nullName ? nullptr : name.c_str(), nullBytes ? nullptr : bytes.data(), length);
  if (nullName) return;
  Mock& mock = gModel[name.c_str()];
  mock = Mock{};
  if (!nullBytes && length > 0) mock.result.assign(bytes.data(), static_cast<std::size_t>(length));
  gLongestResult = std::max(gLongestResult, mock.result.size());
}

void mockReturnCode(FuzzedDataProvider& input) {
  const bool nullName = input.ConsumeBool();
  const std::string name = pickName(input);
  const int32_t code = input.ConsumeIntegral<int32_t>();
  MockApiReturnCode(nullName ? nullptr : name.c_str(), code);
  if (nullName) return;
  gModel[name.c_str()] = Mock{true, code, {}};
}

void callApi(FuzzedDataProvider& input, IApiEngineBase& engine) {
  const std::string name = pickName(input);
  const std::string data = input.ConsumeRandomLengthString(kMaxText);
  // The caller's duty: room for the longest result ever mocked.
  std::vector<char> buffer(std::max<std::size_t>(TEVRA_WRAPPER_RESULT_CAPACITY, gLongestResult), kUntouched);
  ApiCallParams params{};
  params.name = name.c_str();
  params.data = data.c_str();
  params.result = buffer.data();
  const int32_t code = engine.CallApi(&params);

  const auto found = gModel.find(name.c_str());
  const bool mockedCode = found != gModel.end() && found->second.returnsCode;
  kest::fuzz::check(isOneOf(code, kRealCodes) || (mockedCode && code == found->second.code),
                    "CallApi answered an undocumented code", code);
  if (code < 0 && !mockedCode) {
    const bool untouched = std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == kUntouched; });
    kest::fuzz::check(untouched, "a failed call wrote into the result buffer", code);
  }
  if (code >= 0 && found != gModel.end() && !found->second.returnsCode) {
    const std::string& mocked = found->second.result;
    kest::fuzz::check(std::equal(mocked.begin(), mocked.end(), buffer.begin()), "mocked result not copied",
                      static_cast<long>(mocked.size()));
  }
}

void trigger(FuzzedDataProvider& input, IApiEngineBase& engine) {
  const std::string name = input.ConsumeRandomLengthString(kMaxText);
  const std::string data = input.ConsumeRandomLengthString(kMaxText);
  ApiCallParams params{};
  params.name = name.c_str();
  params.data = data.c_str();
  const int32_t code = TriggerEventWithFakeApiEngine(&engine, &params);
  kest::fuzz::check(isOneOf(code, kTriggerCodes), "trigger answered an undocumented code", code);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kest::fuzz::silenceLogging();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider input(bytes, size);
  std::vector<EnginePtr> engines;
  engines.emplace_back(CreateDebugApiEngine());
  while (input.remaining_bytes() > 0) {
    IApiEngineBase& engine = *engines[input.ConsumeIntegralInRange<std::size_t>(0, engines.size() - 1)];
    switch (input.ConsumeEnum<Op>()) {
      case Op::kMockResult:
        mockResult(input);
        break;
      case Op::kMockReturnCode:
        mockReturnCode(input);
        break;
      case Op::kCallApi:
        callApi(input, engine);
        break;
      case Op::kCallWithoutRecord:
        kest::fuzz::check(engine.CallApi(nullptr) == kNoEngine, "CallApi without a record", 0);
        break;
      case Op::kCreateEngine:
        if (engines.size() < kMaxEngines) engines.emplace_back(CreateDebugApiEngine());
        break;
      case Op::kDestroyEngine:
        if (engines.size() > 1) engines.pop_back();
        break;
      case Op::kTrigger:
        trigger(input, engine);
        break;
    }
  }
  return 0;
}

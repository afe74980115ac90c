// A trigger with three arguments the test chose, next to the same event with its fixed values, both through
// the harness library's exports on one fake engine (the journal off, so that only the triggers are measured),
// each with poisoning off (/0) and on (/1), beside a 64 KiB message, a 64 KiB text and the memset of their
// bytes; and events of the random sequence, drawn and fired.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "debug/kest_harness.h"
#include "debug/rtc/sdk/irtc_engine.h"
#include "debug/rtc/sdk/irtc_engine_event_handler.h"

namespace {

namespace rtc = tevra::rtc;

constexpr char kEvent[] = "RtcEngineEventHandler_onJoinChannelSuccess";
constexpr char kFixed[] = "{}";
constexpr char kThreeArguments[] = R"({"channel":"lobby","uid":42,"elapsed":7})";
constexpr int32_t kDelivered = 0;
constexpr char kHandlerPrefix[] = "RtcEngineEventHandler_";
constexpr std::size_t kDrawnCapacity = 1 << 20;  // above the longest event drawn
constexpr std::size_t kLongMessage = 64 * 1024;

// The SDK's empty default bodies: only the library's work is measured.
rtc::IRtcEngineEventHandlerEx gHandler;

void* engineWithHandler() {
  static void* const engine = [] {
    void* created = CreateFakeRtcEngine();
    static_cast<rtc::IRtcEngineEx*>(created)->setEventHandler(&gHandler);
    return created;
  }();
  return engine;
}

// Poisoning as the benchmark's argument says (0 off, 1 on) for the benchmark's run.
class Poisoning {
 public:
  explicit Poisoning(const benchmark::State& state) { KestSetPoison(static_cast<int32_t>(state.range(0))); }
  ~Poisoning() { KestSetPoison(0); }
  Poisoning(const Poisoning&) = delete;
  Poisoning& operator=(const Poisoning&) = delete;
};

template <int32_t (*kTrigger)(void*, const ApiCallParams*)>
void Trigger(benchmark::State& state, const char* event, const char* data) {
  KestJournalSetLimit(0);
  void* engine = engineWithHandler();
  const Poisoning poisoning(state);
  ApiCallParams params{};
  params.name = event;
  params.data = data;
  for (auto _ : state) {
    if (kTrigger(engine, &params) != kDelivered) state.SkipWithError("not delivered");
  }
}

void FixedValues(benchmark::State& state) { Trigger<&TriggerEventWithFakeRtcEngine>(state, kEvent, kFixed); }
BENCHMARK(FixedValues)->Arg(0)->Arg(1);

void ThreeArguments(benchmark::State& state) {
  Trigger<&KestTriggerEventWithArgumentsOnFakeEngine>(state, kEvent, kThreeArguments);
}
BENCHMARK(ThreeArguments)->Arg(0)->Arg(1);

// A record with 33 fields, fixed.
void StatsRecord(benchmark::State& state) {
  Trigger<&TriggerEventWithFakeRtcEngine>(state, "RtcEngineEventHandler_onRtcStats", kFixed);
}
BENCHMARK(StatsRecord)->Arg(0)->Arg(1);

// A chosen 64 KiB message: poisoned, its bytes are overwritten once; Memset64KiB is that memset alone.
const std::string& longMessage() {
  static const std::string arguments =
      nlohmann::json{{"data", std::string(kLongMessage, 'm')}, {"length", kLongMessage}}.dump();
  return arguments;
}
void LongMessage(benchmark::State& state) {
  Trigger<&KestTriggerEventWithArgumentsOnFakeEngine>(state, "RtcEngineEventHandler_onStreamMessage",
                                                      longMessage().c_str());
}
BENCHMARK(LongMessage)->Arg(0)->Arg(1);

// A chosen 64 KiB text: poisoned, its characters are overwritten once.
const std::string& longText() {
  static const std::string arguments = nlohmann::json{{"channel", std::string(kLongMessage, 't')}}.dump();
  return arguments;
}
void LongText(benchmark::State& state) {
  Trigger<&KestTriggerEventWithArgumentsOnFakeEngine>(state, "RtcEngineEventHandler_onJoinChannelSuccess",
                                                      longText().c_str());
}
BENCHMARK(LongText)->Arg(0)->Arg(1);

void Memset64KiB(benchmark::State& state) {
  std::string bytes(kLongMessage, 'm');
  for (auto _ : state) {
    std::memset(bytes.data(), 0xDD, bytes.size());
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Memset64KiB);

// An event of the random sequence drawn (KestRandomEventJson) and fired with its arguments, as fuzz-events
// does before the stand-in forwards it: what the library's share of one fuzzed event costs.
void DrawnEvent(benchmark::State& state) {
  KestJournalSetLimit(0);
  void* engine = engineWithHandler();
  std::string drawn(kDrawnCapacity, '\0');
  ApiCallParams params{};
  int32_t index = 0;
  for (auto _ : state) {
    const int32_t length =
        KestRandomEventJson(1, index++, kHandlerPrefix, drawn.data(), static_cast<int32_t>(drawn.size()));
    if (length < 0 || length >= static_cast<int32_t>(drawn.size())) {
      state.SkipWithError("not drawn whole");
      break;
    }
    const nlohmann::json event = nlohmann::json::parse(drawn.data(), drawn.data() + length);
    const std::string name = event["event"];
    const std::string arguments = event["args"].dump();
    params.name = name.c_str();
    params.data = arguments.c_str();
    if (KestTriggerEventWithArgumentsOnFakeEngine(engine, &params) != kDelivered) {
      state.SkipWithError(("not delivered: " + name).c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DrawnEvent);

}  // namespace

BENCHMARK_MAIN();

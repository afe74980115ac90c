// What the benchmarks over the harness library's debug engine share: a call record with its result buffer,
// and an engine of the harness library (its binding's event handler registered, when asked).
#pragma once

#include <memory>

#include "debug/debug_api_engine.h"
#include "debug/harness/harness_state.h"
#include "debug/rtc/fakes/fake_irtc_engine.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace kest::bench {

// One call record with a result buffer, reused by every iteration.
struct Call {
  Call(const char* name, const char* data) {
    params.name = name;
    params.data = data;
    params.result = buffer;
  }
  char buffer[TEVRA_WRAPPER_RESULT_CAPACITY] = {};
  ApiCallParams params{};
};

inline std::unique_ptr<KestDebugApiEngine> harnessEngine() {
  return std::unique_ptr<KestDebugApiEngine>(
      createDebugApiEngine(&CreateKestApiEngine, &gFakeEngine, &harness::gCalls, 1));
}

// A harness engine whose binding registered the event handler.
inline std::unique_ptr<KestDebugApiEngine> engineWithHandler() {
  auto engine = harnessEngine();
  Call registration("RtcEngine_registerEventHandler", "{}");
  engine->CallApi(&registration.params);
  return engine;
}

}  // namespace kest::bench

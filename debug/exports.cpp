// The library's six exports. Everything else in the library is hidden. The harness library compiles this
// same file with KEST_HARNESS_EXPORTS defined, which makes every call and trigger go into its journal,
// numbers the engines it makes and lets its delivery mode decide when a trigger's callback runs;
// libKestDebugger.so records nothing and always delivers at once.
#include "debug/debug_api_engine.h"
#include "debug/kest_debugger.h"
#include "debug/rtc/event_triggers/trigger_dispatcher.h"
#include "debug/rtc/fakes/fake_irtc_engine.h"

#ifdef KEST_HARNESS_EXPORTS
#include "debug/harness/harness_state.h"
using Target = kest::JournalTarget;
#endif

// The binding library's constructor of API engines (over a native engine, or over none).
extern "C" IApiEngineBase* CreateKestApiEngine(void* nativeEngine);

namespace {

#ifdef KEST_HARNESS_EXPORTS
kest::KestDebugApiEngine* newDebugEngine() {
  return kest::createDebugApiEngine(&CreateKestApiEngine, &kest::gFakeEngine, &kest::harness::gCalls,
                                    kest::harness::gJournal.nextDebugEngineId());
}

void numberFakeEngine(tevra::rtc::FakeIRtcEngine& engine) {
  engine.harnessId = kest::harness::gJournal.nextFakeEngineId();
}

// In the harness library a trigger runs as its delivery mode says, journaled.
int32_t fireTrigger(kest::JournalTarget target, int32_t engineId, tevra::rtc::FakeIRtcEngine* engine,
                    const ApiCallParams* params) {
  return kest::harness::deliveries().fire({target, engineId, engine}, params, /*withArguments=*/false);
}
#else
kest::KestDebugApiEngine* newDebugEngine() {
  return kest::createDebugApiEngine(&CreateKestApiEngine, &kest::gFakeEngine);
}

void numberFakeEngine(tevra::rtc::FakeIRtcEngine& /*engine*/) {}

enum class Target { kDebugEngine, kFakeEngine };

// In libKestDebugger.so a trigger delivers the event at once.
int32_t fireTrigger(Target /*target*/, int32_t /*engineId*/, tevra::rtc::FakeIRtcEngine* engine,
                    const ApiCallParams* params) {
  return tevra::rtc::dispatchTriggerEvent(engine, params);
}
#endif

}  // namespace

extern "C" {

KEST_API IApiEngineBase* CreateDebugApiEngine(void) { return newDebugEngine(); }

KEST_API void* CreateFakeRtcEngine(void) {
  auto* const engine = new tevra::rtc::FakeIRtcEngine();
  numberFakeEngine(*engine);
  return engine;
}

KEST_API void MockApiResult(const char* name, const void* bytes, int32_t length) {
  if (name == nullptr) return;
  kest::gMockTable.mockResult(name, kest::mockedBytes(bytes, length));
}

KEST_API void MockApiReturnCode(const char* name, int32_t code) {
  if (name == nullptr) return;
  kest::gMockTable.mockReturnCode(name, code);
}

KEST_API int32_t TriggerEventWithFakeApiEngine(IApiEngineBase* apiEngine, const ApiCallParams* params) {
  auto* const debugEngine = static_cast<kest::KestDebugApiEngine*>(apiEngine);
  tevra::rtc::FakeIRtcEngine* engine = debugEngine == nullptr ? nullptr : debugEngine->GetNativeEngine();
  return fireTrigger(Target::kDebugEngine, debugEngine == nullptr ? 0 : debugEngine->harnessId, engine, params);
}

KEST_API int32_t TriggerEventWithFakeRtcEngine(void* engine, const ApiCallParams* params) {
  auto* const fakeEngine = static_cast<tevra::rtc::FakeIRtcEngine*>(engine);
  return fireTrigger(Target::kFakeEngine, fakeEngine == nullptr ? 0 : fakeEngine->harnessId, fakeEngine, params);
}

}  // extern "C"

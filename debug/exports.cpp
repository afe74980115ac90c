// The library's six exports. Everything else in the library is hidden. The harness library compiles this
// same file with KEST_HARNESS_EXPORTS defined, which makes every call and trigger go into its journal,
// numbers the engines it makes and lets its delivery mode decide when a trigger's callback runs;
// libKestDebugger.so records nothing and always delivers at once.
#include "debug/debug_api_engine.h"
#include "debug/harness/call_journal.h"
#include "debug/kest_debugger.h"
#include "debug/rtc/event_triggers/trigger_dispatcher.h"
#include "debug/rtc/fakes/fake_irtc_engine.h"

#ifdef KEST_HARNESS_EXPORTS
#include "debug/harness/harness_state.h"
#endif

// The binding library's constructor of API engines (over a native engine, or over none).
extern "C" IApiEngineBase* CreateKestApiEngine(void* nativeEngine);

namespace {

// The journal these exports record into: none in libKestDebugger.so.
kest::CallJournal* exportJournal() {
#ifdef KEST_HARNESS_EXPORTS
  return &kest::harness::gJournal;
#else
  return nullptr;
#endif
}

// The lock the debug engines hold through each call: none in libKestDebugger.so, which has no delivery
// thread to race with.
std::recursive_mutex* exportRegistrationLock() {
#ifdef KEST_HARNESS_EXPORTS
  return &kest::harness::deliveries().registrations();
#else
  return nullptr;
#endif
}

// A trigger of either export: in libKestDebugger.so the event at once; in the harness library as its
// delivery mode says, journaled.
int32_t fireTrigger(kest::JournalTarget target, int32_t engineId, tevra::rtc::FakeIRtcEngine* engine,
                    const ApiCallParams* params) {
#ifdef KEST_HARNESS_EXPORTS
  return kest::harness::deliveries().fire({target, engineId, engine}, params, /*withArguments=*/false);
#else
  static_cast<void>(target);
  static_cast<void>(engineId);
  return tevra::rtc::dispatchTriggerEvent(engine, params);
#endif
}

}  // namespace

extern "C" {

KEST_API IApiEngineBase* CreateDebugApiEngine(void) {
  return kest::createDebugApiEngine(&CreateKestApiEngine, &kest::gFakeEngine, exportJournal(),
                                    exportRegistrationLock());
}

KEST_API void* CreateFakeRtcEngine(void) {
  auto* const engine = new tevra::rtc::FakeIRtcEngine();
  if (kest::CallJournal* journal = exportJournal()) engine->harnessId = journal->nextFakeEngineId();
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
  return fireTrigger(kest::JournalTarget::kDebugEngine, debugEngine == nullptr ? 0 : debugEngine->journalId,
                     engine, params);
}

KEST_API int32_t TriggerEventWithFakeRtcEngine(void* engine, const ApiCallParams* params) {
  auto* const fakeEngine = static_cast<tevra::rtc::FakeIRtcEngine*>(engine);
  return fireTrigger(kest::JournalTarget::kFakeEngine, fakeEngine == nullptr ? 0 : fakeEngine->harnessId,
                     fakeEngine, params);
}

}  // extern "C"

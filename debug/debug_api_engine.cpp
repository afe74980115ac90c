#include "debug/debug_api_engine.h"

#include <memory>

#include "debug/harness/call_journal.h"
#include "debug/rtc/fakes/fake_irtc_engine.h"

namespace kest {

// Both live in this one file so that the fake engine is constructed before the table and destroyed after.
tevra::rtc::FakeIRtcEngine gFakeEngine;
MockTable gMockTable;

int32_t KestDebugApiEngine::call(ApiCallParams* params, int32_t* realCode, MockApplied* applied) {
  if (params == nullptr || apiEngine == nullptr) {
    *realCode = kNoApiEngine;
    return kNoApiEngine;
  }
  *realCode = apiEngine->CallApi(params);
  if (*realCode < 0 || params->name == nullptr) return *realCode;
  return gMockTable.apply(params->name, *realCode, params->result, applied);
}

int32_t KestDebugApiEngine::CallApi(ApiCallParams* params) {
  int32_t realCode = 0;
  MockApplied applied = MockApplied::kNone;
  std::unique_lock<std::recursive_mutex> serialised;
  if (registrations != nullptr) serialised = std::unique_lock<std::recursive_mutex>(*registrations);
  const int32_t code = call(params, &realCode, &applied);
  if (serialised.owns_lock()) serialised.unlock();
  if (journal != nullptr) journal->recordCall(journalId, params, realCode, code, applied);
  return code;
}

tevra::rtc::FakeIRtcEngine* KestDebugApiEngine::GetNativeEngine() { return nativeEngine; }

KestDebugApiEngine* createDebugApiEngine(ApiEngineFactory create, tevra::rtc::FakeIRtcEngine* nativeEngine,
                                         CallJournal* journal, std::recursive_mutex* registrations) {
  auto engine = std::make_unique<KestDebugApiEngine>();
  // The binding layer sees the native engine as the SDK's engine interface.
  IApiEngineBase* apiEngine = create(static_cast<tevra::rtc::IRtcEngineEx*>(nativeEngine));
  if (apiEngine == nullptr) apiEngine = create(nullptr);
  engine->apiEngine = apiEngine;
  engine->nativeEngine = nativeEngine;
  engine->registrations = registrations;
  if (journal != nullptr) {
    engine->journal = journal;
    engine->journalId = journal->nextDebugEngineId();
  }
  return engine.release();
}

}  // namespace kest

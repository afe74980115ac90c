#include "debug/debug_api_engine.h"

#include <memory>

#include "debug/rtc/fakes/fake_irtc_engine.h"

namespace kest {

// Both live in this one file so that the fake engine is constructed before the table and destroyed after.
tevra::rtc::FakeIRtcEngine gFakeEngine;
MockTable gMockTable;

int32_t KestDebugApiEngine::forward(ApiCallParams* params) {
  if (params == nullptr || apiEngine == nullptr) return kNoApiEngine;
  return apiEngine->CallApi(params);
}

int32_t KestDebugApiEngine::forwardAndMock(ApiCallParams* params, int32_t* realCode, MockApplied* applied) {
  *realCode = forward(params);
  if (*realCode < 0 || params->name == nullptr) return *realCode;
  return gMockTable.apply(params->name, *realCode, params->result, applied);
}

int32_t KestDebugApiEngine::CallApi(ApiCallParams* params) {
  if (hook != nullptr) return hook->callApi(*this, params);
  int32_t realCode = 0;
  return forwardAndMock(params, &realCode, nullptr);
}

tevra::rtc::FakeIRtcEngine* KestDebugApiEngine::GetNativeEngine() { return nativeEngine; }

KestDebugApiEngine* createDebugApiEngine(ApiEngineFactory create, tevra::rtc::FakeIRtcEngine* nativeEngine,
                                         CallHook* hook, int32_t harnessId) {
  auto engine = std::make_unique<KestDebugApiEngine>();
  // The binding layer sees the native engine as the SDK's engine interface.
  IApiEngineBase* apiEngine = create(static_cast<tevra::rtc::IRtcEngineEx*>(nativeEngine));
  if (apiEngine == nullptr) apiEngine = create(nullptr);
  engine->apiEngine = apiEngine;
  engine->nativeEngine = nativeEngine;
  engine->hook = hook;
  engine->harnessId = harnessId;
  return engine.release();
}

}  // namespace kest

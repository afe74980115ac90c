#include "debug/debug_api_engine.h"

#include <memory>

#include "debug/rtc/fakes/fake_irtc_engine.h"

namespace kest {

// Both live in this one file so that the fake engine is constructed before the table and destroyed after.
tevra::rtc::FakeIRtcEngine gFakeEngine;
MockTable gMockTable;

int32_t KestDebugApiEngine::CallApi(ApiCallParams* params) {
  if (params == nullptr || apiEngine == nullptr) return kNoApiEngine;
  const int32_t realCode = apiEngine->CallApi(params);
  if (realCode < 0 || params->name == nullptr) return realCode;
  return gMockTable.apply(params->name, realCode, params->result);
}

tevra::rtc::FakeIRtcEngine* KestDebugApiEngine::GetNativeEngine() { return nativeEngine; }

KestDebugApiEngine* createDebugApiEngine(ApiEngineFactory create, tevra::rtc::FakeIRtcEngine* nativeEngine) {
  auto engine = std::make_unique<KestDebugApiEngine>();
  // The binding layer sees the native engine as the SDK's engine interface.
  IApiEngineBase* apiEngine = create(static_cast<tevra::rtc::IRtcEngineEx*>(nativeEngine));
  if (apiEngine == nullptr) apiEngine = create(nullptr);
  engine->apiEngine = apiEngine;
  engine->nativeEngine = nativeEngine;
  return engine.release();
}

}  // namespace kest

// The library's six exports. Everything else in the library is hidden.
#include <string_view>

#include "debug/debug_api_engine.h"
#include "debug/kest_debugger.h"
#include "debug/rtc/event_triggers/trigger_dispatcher.h"
#include "debug/rtc/fakes/fake_irtc_engine.h"

// The binding library's constructor of API engines (over a native engine, or over none).
extern "C" IApiEngineBase* CreateKestApiEngine(void* nativeEngine);

namespace {

// A missing or negative length records an empty result.
std::string_view mockedBytes(const void* bytes, int32_t length) {
  if (bytes == nullptr || length <= 0) return {};
  return {static_cast<const char*>(bytes), static_cast<std::size_t>(length)};
}

}  // namespace

extern "C" {

KEST_API IApiEngineBase* CreateDebugApiEngine(void) {
  return kest::createDebugApiEngine(&CreateKestApiEngine, &kest::gFakeEngine);
}

KEST_API void* CreateFakeRtcEngine(void) { return new tevra::rtc::FakeIRtcEngine(); }

KEST_API void MockApiResult(const char* name, const void* bytes, int32_t length) {
  if (name == nullptr) return;
  kest::gMockTable.mockResult(name, mockedBytes(bytes, length));
}

KEST_API void MockApiReturnCode(const char* name, int32_t code) {
  if (name == nullptr) return;
  kest::gMockTable.mockReturnCode(name, code);
}

KEST_API int32_t TriggerEventWithFakeApiEngine(IApiEngineBase* apiEngine, const ApiCallParams* params) {
  tevra::rtc::FakeIRtcEngine* engine =
      apiEngine == nullptr ? nullptr : static_cast<kest::KestDebugApiEngine*>(apiEngine)->GetNativeEngine();
  return tevra::rtc::dispatchTriggerEvent(engine, params);
}

KEST_API int32_t TriggerEventWithFakeRtcEngine(void* engine, const ApiCallParams* params) {
  return tevra::rtc::dispatchTriggerEvent(static_cast<tevra::rtc::FakeIRtcEngine*>(engine), params);
}

}  // extern "C"

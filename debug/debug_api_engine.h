// The API engine a harness uses in place of the binding layer's: it forwards every call to a real API
// engine built over the process-wide fake engine, then applies the process-wide mock table.
#pragma once

#include <cstdint>

#include "debug/call_hook.h"
#include "debug/kest_debugger.h"
#include "debug/mock_table.h"

namespace tevra::rtc {
class FakeIRtcEngine;
}

namespace kest {

// Answer of CallApi with a null record or without a real API engine to call.
inline constexpr int32_t kNoApiEngine = -7;

// The binding layer's constructor of API engines: a new API engine over `nativeEngine` (or over none), or
// null on failure.
using ApiEngineFactory = IApiEngineBase* (*)(void* nativeEngine);

// Created at load in this order and destroyed at unload in reverse.
extern tevra::rtc::FakeIRtcEngine gFakeEngine;
extern MockTable gMockTable;

class KestDebugApiEngine : public IApiEngineBase {
 public:
  KestDebugApiEngine() = default;
  KestDebugApiEngine(const KestDebugApiEngine&) = delete;
  KestDebugApiEngine& operator=(const KestDebugApiEngine&) = delete;

  // Frees this object only: the real API engine and the fake engine live on.
  ~KestDebugApiEngine() override = default;               // slot 0
  int32_t CallApi(ApiCallParams* params) override;        // slot 1
  virtual tevra::rtc::FakeIRtcEngine* GetNativeEngine();  // slot 2

  // The real API engine's answer: kNoApiEngine for a null record or without a real API engine.
  int32_t forward(ApiCallParams* params);
  // What CallApi answers without a hook: the real call, then the mock table for a non-negative code.
  int32_t forwardAndMock(ApiCallParams* params, int32_t* realCode, MockApplied* applied);

  // Set once by createDebugApiEngine; none is owned.
  IApiEngineBase* apiEngine = nullptr;
  tevra::rtc::FakeIRtcEngine* nativeEngine = nullptr;
  CallHook* hook = nullptr;
  // The engine's number in the library that installed the hook (1, 2, ... in creation order); 0 without.
  int32_t harnessId = 0;
};

// A debug engine over `nativeEngine`, whose real API engine `create` makes; when that fails, `create` is
// asked once more for an engine over no native engine. The result may hold a null apiEngine, but its
// nativeEngine is `nativeEngine` in every case. Given a hook, every call runs through it.
KestDebugApiEngine* createDebugApiEngine(ApiEngineFactory create, tevra::rtc::FakeIRtcEngine* nativeEngine,
                                         CallHook* hook = nullptr, int32_t harnessId = 0);

}  // namespace kest

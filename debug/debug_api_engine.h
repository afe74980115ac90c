// The API engine a harness uses in place of the binding layer's: it forwards every call to a real API
// engine built over the process-wide fake engine, then applies the process-wide mock table.
#pragma once

#include <cstdint>
#include <mutex>

#include "debug/kest_debugger.h"
#include "debug/mock_table.h"

namespace tevra::rtc {
class FakeIRtcEngine;
}

namespace kest {

class CallJournal;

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

  // Set once by createDebugApiEngine; none is owned.
  IApiEngineBase* apiEngine = nullptr;
  tevra::rtc::FakeIRtcEngine* nativeEngine = nullptr;
  // Only the harness library's engines record their calls; they carry the journal's id for them.
  CallJournal* journal = nullptr;
  int32_t journalId = 0;
  // The harness library's engines hold this lock through every call, so that registrations do not race
  // with its delivery thread's observer lookups.
  std::recursive_mutex* registrations = nullptr;

 private:
  int32_t call(ApiCallParams* params, int32_t* realCode, MockApplied* applied);
};

// A debug engine over `nativeEngine`, whose real API engine `create` makes; when that fails, `create` is
// asked once more for an engine over no native engine. The result may hold a null apiEngine, but its
// nativeEngine is `nativeEngine` in every case. Given a journal, the engine records every call there under
// the next id the journal hands out.
KestDebugApiEngine* createDebugApiEngine(ApiEngineFactory create, tevra::rtc::FakeIRtcEngine* nativeEngine,
                                         CallJournal* journal = nullptr,
                                         std::recursive_mutex* registrations = nullptr);

}  // namespace kest

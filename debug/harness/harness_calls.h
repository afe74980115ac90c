// The harness library's hook on every CallApi through its debug engines: the call runs holding the
// registrations lock, rules answer before the mocks, the call is journaled, and what its rule emits is
// triggered before CallApi returns.
#pragma once

#include <cstdint>

#include "debug/call_hook.h"
#include "debug/debug_api_engine.h"

namespace kest::harness {

class HarnessCalls final : public CallHook {
 public:
  int32_t callApi(KestDebugApiEngine& engine, ApiCallParams* params) override;
};

}  // namespace kest::harness

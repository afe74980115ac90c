// The one place where a library built on the core sees and changes what a debug engine's CallApi does: the
// harness library installs a hook that journals each call, lets rules answer it and makes what they emit.
// libKestDebugger.so installs none.
#pragma once

#include <cstdint>

#include "debug/kest_debugger.h"

namespace kest {

class KestDebugApiEngine;

class CallHook {
 public:
  // Runs the whole call in place of the engine's own CallApi; `engine.forward` and the mock table are what
  // the engine would have done without a hook.
  virtual int32_t callApi(KestDebugApiEngine& engine, ApiCallParams* params) = 0;

 protected:
  ~CallHook() = default;
};

}  // namespace kest

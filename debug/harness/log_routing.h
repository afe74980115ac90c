// Where the library's log records go, changed only on request: until then spdlog's default logger is left
// exactly as the process configured it.
#pragma once

#include <cstdint>

#include "debug/kest_harness.h"

namespace kest::harness {

// Sets the default logger's level; false for a level outside spdlog's (nothing changes).
bool setLogLevel(int32_t level);

// Replaces the default logger's sinks with one that hands each record to `callback`; null puts back the
// sinks the logger had before the first replacement. False, changing nothing, when called from inside a
// callback: the sink that is running would be destroyed under it.
bool setLogCallback(KestLogCallback callback, void* user);

}  // namespace kest::harness

// What the fuzz targets share: a check that stops the run with a message the fuzzer keeps beside the
// input, and quiet logging (a failing trigger writes one record per call, which would drown the fuzzer).
#pragma once

#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>

namespace kest::fuzz {

[[noreturn]] inline void fail(const char* what, long value) {
  std::fprintf(stderr, "fuzz check failed: %s (%ld)\n", what, value);
  std::abort();
}

inline void check(bool condition, const char* what, long value) {
  if (!condition) fail(what, value);
}

inline void silenceLogging() { spdlog::set_level(spdlog::level::off); }

}  // namespace kest::fuzz

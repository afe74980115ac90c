/*
 * Tracks how deeply callbacks nest on each thread and, when timing is on, how long each scope
 * lives. The settings are atomics shared by all threads. Depth and last duration are thread-local,
 * so a duration must be taken on the thread that ran the callback.
 */
#include "debug/rtc/event_triggers/callback_scope.h"

#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <string>

namespace tevra::rtc {
namespace {

constexpr int64_t kNanosPerMicro = 1000;
constexpr int64_t kNanosPerMilli = 1000 * 1000;

std::atomic<bool> gTiming{false};
std::atomic<int32_t> gSlowMs{0};
// A depth, not a flag: a callback may fire another event, whose callback runs inside it.
thread_local int tDepth = 0;
thread_local int64_t tLastMicros = -1;

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

CallbackScope::CallbackScope(const char* family, const char* name) : family_(family), name_(name) {
  ++tDepth;
  // Decided once per scope: switching timing on later leaves this one untimed.
  if (gTiming.load(std::memory_order_relaxed)) startNs_ = nowNs();
}

CallbackScope::~CallbackScope() {
  --tDepth;
  if (startNs_ < 0) return;
  const int64_t elapsedNs = nowNs() - startNs_;
  // A timed outer scope ends after its nested ones, so its duration replaces theirs.
  tLastMicros = elapsedNs / kNanosPerMicro;
  const int32_t slow = gSlowMs.load(std::memory_order_relaxed);
  // Compared in nanoseconds: with a limit of 5, a 5.4 ms run warns, though the record says 5 ms.
  if (slow > 0 && elapsedNs > int64_t{slow} * kNanosPerMilli) {
    spdlog::default_logger_raw()->log(spdlog::level::warn, "slow callback: {}{} ran {} ms", family_, name_,
                                      elapsedNs / kNanosPerMilli);
  }
}

bool CallbackScope::active() { return tDepth > 0; }

int64_t CallbackScope::takeLastMicros() {
  const int64_t last = tLastMicros;
  tLastMicros = -1;
  return last;
}

void CallbackScope::setTiming(bool on) { gTiming.store(on, std::memory_order_relaxed); }

void CallbackScope::setSlowMs(int32_t ms) { gSlowMs.store(ms > 0 ? ms : 0, std::memory_order_relaxed); }

int32_t CallbackScope::slowMs() { return gSlowMs.load(std::memory_order_relaxed); }

}  // namespace tevra::rtc

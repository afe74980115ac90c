// What a library built on the core learns of a binding's callbacks while they run: whether the calling
// thread is inside one (a call made from there is made in a callback), how long the last one it ran took, and
// a warning record for one that ran too long. Every callback the triggers invoke runs inside one scope.
#pragma once

#include <cstdint>

namespace tevra::rtc {

class CallbackScope {
 public:
  // `family` and `name` make the event's name, for the warning record.
  CallbackScope(const char* family, const char* name);
  ~CallbackScope();
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;

  // Whether this thread is running a binding's callback.
  static bool active();
  // How long the last callback this thread ran took, in microseconds, then forgotten; -1 when none ran since
  // it was last taken.
  static int64_t takeLastMicros();
  // Callbacks are timed once a library asks (the debugger's own library never does): two clock reads each.
  static void setTiming(bool on);
  // A timed callback that runs longer than `ms` writes one warning record "slow callback: EVENT ran N ms";
  // 0 (the default) writes none. Negative values count as 0.
  static void setSlowMs(int32_t ms);
  static int32_t slowMs();

 private:
  const char* family_;
  const char* name_;
  int64_t startNs_ = -1;  // -1: not timed
};

}  // namespace tevra::rtc

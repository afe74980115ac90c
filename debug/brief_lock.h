// Taking a lock that the other threads hold for a few microseconds at a time: a CallApi through a debug
// engine, an observer lookup, the delivery queue's and the journal's bookkeeping. A thread that goes to sleep
// on such a lock costs itself and the holder a system call each and a context switch (several microseconds
// on a virtual machine), more than the wait it saves. With another core running the holder, the lock is
// tried for a short while first; then, or on one core, the thread sleeps on it as usual.
#pragma once

#include <chrono>
#include <thread>

namespace kest {

namespace brief_lock_detail {

inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

inline bool spinningHelps() {
  static const bool helps = std::thread::hardware_concurrency() > 1;
  return helps;
}

}  // namespace brief_lock_detail

// How long a thread waits awake before it sleeps.
constexpr std::chrono::microseconds kBriefLockSpin{20};

// Asks `done` again and again, pausing between, for up to kBriefLockSpin: whether it answered true. Asks
// nothing on one core, where the thread it waits for cannot run meanwhile.
template <class Done>
bool spinBriefly(Done done) {
  if (!brief_lock_detail::spinningHelps()) return false;
  const auto until = std::chrono::steady_clock::now() + kBriefLockSpin;
  for (unsigned round = 1;; ++round) {
    brief_lock_detail::pause();
    if (done()) return true;
    if (round % 32 == 0 && std::chrono::steady_clock::now() > until) return false;
  }
}

// Locks `lockable` (a mutex, or a std::unique_lock over one), trying it for up to kBriefLockSpin first.
template <class Lockable>
void lockBriefly(Lockable& lockable) {
  if (lockable.try_lock() || spinBriefly([&] { return lockable.try_lock(); })) return;
  lockable.lock();
}

// A scoped lock taken with lockBriefly.
template <class Mutex>
class BriefLock {
 public:
  explicit BriefLock(Mutex& mutex) : mutex_(mutex) { lockBriefly(mutex_); }
  ~BriefLock() { mutex_.unlock(); }
  BriefLock(const BriefLock&) = delete;
  BriefLock& operator=(const BriefLock&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace kest

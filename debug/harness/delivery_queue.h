// Callbacks on a thread of the library's own, as a real engine delivers them: in threaded mode a trigger is
// checked at once and answered, and its delivery is queued for one delivery thread, which looks the
// observer up again and runs the event later, in order of due time.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "debug/harness/call_journal.h"
#include "debug/kest_debugger.h"

namespace tevra::rtc {
class FakeIRtcEngine;
}

namespace kest::harness {

// Whose trigger it is, for the journal, and the fake engine it fires on.
struct TriggerTarget {
  JournalTarget kind;
  int32_t engineId;
  tevra::rtc::FakeIRtcEngine* engine;
  JournalCause cause{};  // a rule's emit: the call and the rule
};

class DeliveryQueue {
 public:
  enum Mode : int32_t { kOnCaller = 0, kOnDeliveryThread = 1 };
  enum ClockKind : int32_t { kRealClock = 0, kManualClock = 1 };

  static constexpr int32_t kBadArgument = -2;
  static constexpr int32_t kOnTheDeliveryThread = -3;
  static constexpr int32_t kTimedOut = -4;

  explicit DeliveryQueue(CallJournal& journal);
  DeliveryQueue(const DeliveryQueue&) = delete;
  DeliveryQueue& operator=(const DeliveryQueue&) = delete;

  // 0; kBadArgument for another mode; kOnTheDeliveryThread on the delivery thread (nothing changes). Leaving
  // threaded mode drops what is queued, waits for the running delivery and stops the thread.
  int32_t setMode(int32_t mode);
  int32_t mode() const;

  // Fires a trigger the way the mode says, journaled: at once on the caller's thread, or checked now and
  // queued. A delay (threaded mode only, else kBadArgument, as for a negative one) puts its delivery off.
  int32_t fire(const TriggerTarget& target, const ApiCallParams* params, bool withArguments,
               std::optional<int32_t> delayMs = std::nullopt);

  // 0 once nothing is queued or running; kTimedOut; kBadArgument for a negative timeout;
  // kOnTheDeliveryThread on the delivery thread.
  int32_t wait(int32_t timeoutMs);
  // Deliveries queued or running.
  std::size_t pending() const;

  // Which clock counts delays: 0; kBadArgument for another clock; kOnTheDeliveryThread on the delivery
  // thread. Under the manual clock a delayed delivery waits for advance(); switching keeps each pending
  // delivery's remaining delay.
  int32_t setClock(int32_t clock);
  int32_t clock() const;
  // Moves the manual clock `ms` on, delivering on the delivery thread every delivery due by then (those the
  // callbacks queue meanwhile too) in due-time order; returns once they ended, answering how many it started.
  // kBadArgument for a negative `ms` or under the real clock; kOnTheDeliveryThread on the delivery thread.
  int32_t advance(int32_t ms);

  bool onDeliveryThread() const;

  // Drops every queued delivery and (off the delivery thread) waits for the running one, dropping what its
  // callback queues meanwhile too: nothing else starts until it ends.
  void dropAll();
  // Drops the deliveries queued for `engine`, which is being destroyed, and (off the delivery thread) waits
  // for a running one of it, as dropAll does.
  void dropEngine(const tevra::rtc::FakeIRtcEngine* engine);

  // At exit or unload: drops what is queued, unjournaled, and stops the thread once the running delivery
  // ends (at once if abandoned). Whatever that delivery uses must outlive this call.
  void shutdown();
  // For a process about to exit while the running callback may wait for something that will never come (a
  // runtime's event loop that has stopped): drops what is queued, and nothing waits for the running delivery
  // from now on; if its callback ever returns, the thread ends touching nothing but this queue. The queue
  // itself must then never be destroyed.
  void abandon();

  // Held by every CallApi through the harness's debug engines, by the engine reset and by observer lookups
  // of queued triggers; never while a callback runs.
  std::recursive_mutex& registrations() { return registrations_; }

 private:
  using Clock = std::chrono::steady_clock;
  // Due times in nanoseconds: on the steady clock under the real clock, virtual ones under the manual clock.
  using Due = int64_t;

  struct Delivery {
    uint64_t number;
    TriggerTarget target;
    std::string name;
    std::string data;
    bool withArguments;
  };
  // Due time, then trigger order.
  using Key = std::pair<Due, uint64_t>;
  using Queued = std::map<Key, Delivery>::node_type;

  // Now, on the timeline of the clock in use; under lock_.
  Due now() const;
  // Whether the first queued delivery may start now; under lock_, with something queued.
  bool firstIsDue() const;

  int32_t queue(const TriggerTarget& target, const ApiCallParams* params, bool withArguments,
                std::optional<int32_t> delayMs);
  // Mode 0: the event at once, or kBadArgument for a delay; journaled.
  int32_t fireOnCaller(const TriggerTarget& target, const ApiCallParams* params, bool withArguments,
                       std::optional<int32_t> delayMs);
  // The delivery of `params` as a node of queued_, its key and number not yet set: a new node, or spare_
  // filled (under lock_) when there is one.
  static Queued madeNode(const TriggerTarget& target, const ApiCallParams* params, bool withArguments);
  Queued spareNode(const TriggerTarget& target, const ApiCallParams* params, bool withArguments);
  void run();
  // With nothing queued: waits awake for a short while, the lock released, for a trigger that usually
  // follows soon (a rule's emit after each call, a test's burst), which then needs no wake-up. The caller
  // looks at the queue again afterwards.
  void awaitQueuedBriefly(std::unique_lock<std::mutex>& lock);
  // Waits, holding `lock` on lock_, until no delivery runs or the queue is abandoned; true if abandoned.
  bool awaitRunning(std::unique_lock<std::mutex>& lock);
  // `callbackUs`: how long its callback ran (-1: none ran).
  void journalDelivery(const Delivery& delivery, DeliveryOutcome outcome, int32_t code,
                       int64_t callbackUs = -1);
  void journalDropped(std::vector<Delivery>& dropped);
  // Takes the queued deliveries `drop` selects out of the queue, under the lock.
  template <class Drop>
  std::vector<Delivery> takeQueued(Drop drop);
  // Drops the queued deliveries `select` selects, journaled, then (off the delivery thread) waits for the
  // running one if `select` selects it.
  template <class Select>
  void drop(Select select);

  CallJournal& journal_;
  std::recursive_mutex registrations_;
  std::mutex control_;  // orders mode changes and the thread's start and stop

  mutable std::mutex lock_;
  std::condition_variable changed_;    // for the delivery thread: queued, or stop
  std::condition_variable idle_;       // for waiters: a delivery ended
  std::atomic<Mode> mode_{kOnCaller};  // changed under lock_
  std::map<Key, Delivery> queued_;
  // A delivery's node, handed back by the delivery thread to the next thread that queues one: a node freed
  // on the thread that did not allocate it costs both threads a lock in the allocator.
  Queued spare_;
  std::atomic<bool> spareReady_{false};  // whether spare_ holds a node; changed under lock_
  const Delivery* running_ = nullptr;
  int holds_ = 0;  // drops waiting for the running delivery: none starts meanwhile
  ClockKind clock_ = kRealClock;
  Due virtualNow_ = 0;
  std::optional<Due> advancingTo_;  // an advance in progress: deliveries due by then may start
  uint64_t advanced_ = 0;           // deliveries started during an advance, for its count
  bool stopping_ = false;
  bool abandoned_ = false;
  uint64_t nextNumber_ = 1;
  // Deliveries ever queued, read awake without the lock; on a cache line of its own, which the delivery
  // thread reads over and over while it waits awake.
  alignas(64) std::atomic<uint64_t> queuedCount_{0};
  std::thread thread_;
};

}  // namespace kest::harness

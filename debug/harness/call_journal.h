// The harness library's record of what the binding layer sent: one entry per CallApi through a debug
// engine and per trigger call, oldest first, bounded, behind a lock of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "debug/kest_debugger.h"
#include "debug/mock_table.h"

namespace kest {

enum class JournalKind { kCall, kTrigger, kDelivery };

// How a queued delivery ended.
enum class DeliveryOutcome { kDelivered, kObserverGone, kRaised, kDropped };

// Whose id an entry carries: a debug engine's, or (a trigger on a fake engine) a fake engine's.
enum class JournalTarget { kDebugEngine, kFakeEngine };

// What caused a trigger the test did not make itself: the call whose rule emitted it.
struct JournalCause {
  uint64_t call = 0;  // the call's seq; 0 for none
  int32_t rule = 0;   // the rule's id; 0 for none
};

// Texts are kept with a flag rather than as optionals, so that a slot reused for a newer entry keeps the
// strings' storage.
struct JournalEntry {
  uint64_t seq = 0;
  JournalKind kind = JournalKind::kCall;
  JournalTarget target = JournalTarget::kDebugEngine;
  int32_t engineId = 0;
  bool hasName = false;
  bool hasData = false;
  std::string name;
  std::string data;
  int32_t code = 0;
  bool withArguments = false;  // a trigger whose data named the callback's arguments
  // Triggers queued for the delivery thread, and their deliveries: the delivery's number (0: none).
  uint64_t delivery = 0;
  int32_t delayMs = -1;  // a delayed trigger's delay; -1 for none
  DeliveryOutcome outcome = DeliveryOutcome::kDelivered;  // deliveries only
  // A call: the rule that applied (0: none). A trigger or delivery: the rule and call that caused it.
  JournalCause cause;
  // Calls only.
  int32_t realCode = 0;
  MockApplied mock = MockApplied::kNone;
  bool ruleAnswered = false;  // the rule's code or result replaced the real one
  uint32_t bufferCount = 0;
};

// Entries live in a ring of slots that grows up to the limit and is then reused, oldest first: once warm,
// recording copies the texts into storage already there instead of allocating. A clear keeps the slots.
class CallJournal {
 public:
  static constexpr std::size_t kDefaultLimit = 10000;

  // `params` may be null; its result buffer is never read (its size is unknown). Answers the entry's seq (0
  // when recording is stopped). `rule`: the rule that applied, and whether its code or result did.
  uint64_t recordCall(int32_t engineId, const ApiCallParams* params, int32_t realCode, int32_t code,
                      MockApplied mock, int32_t rule = 0, bool ruleAnswered = false);
  void recordTrigger(JournalTarget target, int32_t engineId, const ApiCallParams* params, int32_t code,
                     bool withArguments = false, uint64_t delivery = 0, int32_t delayMs = -1,
                     JournalCause cause = {});
  // A queued delivery's end; `params` holds the trigger's name and data.
  void recordDelivery(JournalTarget target, int32_t engineId, const ApiCallParams* params, uint64_t delivery,
                      DeliveryOutcome outcome, int32_t code, JournalCause cause = {});

  // {"dropped":N,"entries":[...]}; bytes that are not UTF-8 come out as U+FFFD.
  std::string json() const;
  // Waits until `count` entries that `matches` selects have been recorded (those held when the wait begins
  // included; a clear or a change of limit starts the count again), for at most `timeout`: how many, or
  // nothing at the timeout. Each entry is matched once. `matches` runs under the journal's lock.
  std::optional<std::size_t> waitFor(const std::function<bool(const JournalEntry&)>& matches, std::size_t count,
                                     std::chrono::milliseconds timeout);
  // For a process about to exit: every wait, running or later, ends at once as at its timeout.
  void abandonWaits();
  std::size_t size() const;
  // Sequence numbers go on after a clear.
  void clear();
  // Drops the oldest entries at once when more are held; 0 stops recording.
  void setLimit(std::size_t entries);

  // Ids in creation order, 1 first.
  int32_t nextDebugEngineId() { return debugEngineIds_.fetch_add(1, std::memory_order_relaxed) + 1; }
  int32_t nextFakeEngineId() { return fakeEngineIds_.fetch_add(1, std::memory_order_relaxed) + 1; }

 private:
  // Whether an entry would be kept: checked before anything else, so a stopped journal costs one load.
  bool recording() const { return limit_.load(std::memory_order_relaxed) != 0; }
  // Fills the next slot with the record's texts, then through `fill`, under the lock.
  template <class Fill>
  uint64_t record(const ApiCallParams* params, Fill fill);
  // The slot for a new entry, with its sequence number set (null when recording stopped meanwhile). The
  // caller fills the rest under the lock.
  JournalEntry* nextSlot();

  mutable std::mutex lock_;
  std::atomic<std::size_t> limit_{kDefaultLimit};
  std::vector<JournalEntry> slots_;
  std::size_t head_ = 0;   // the oldest entry's slot
  std::size_t count_ = 0;  // entries held, from head_ on, wrapping
  uint64_t nextSeq_ = 1;
  uint64_t dropped_ = 0;
  uint64_t clears_ = 0;  // clears and limit changes, which a wait's running count must see
  std::condition_variable recorded_;
  int waiters_ = 0;  // under lock_
  bool waitsAbandoned_ = false;
  std::atomic<int32_t> debugEngineIds_{0};
  std::atomic<int32_t> fakeEngineIds_{0};
};

// The entry as the journal's text shows it.
template <class Json>
Json entryJson(const JournalEntry& entry);

}  // namespace kest

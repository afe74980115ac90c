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
#include <string_view>
#include <vector>

#include "debug/kest_debugger.h"
#include "debug/mock_table.h"
#include "debug/name_map.h"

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
  // The name is the surface counts' copy when they count it (shared by every entry of that name, so
  // recording copies nothing), else the entry's own.
  const std::string* sharedName = nullptr;
  std::string ownName;
  std::string data;
  int32_t code = 0;
  bool withArguments = false;  // a trigger whose data named the callback's arguments
  // Triggers queued for the delivery thread, and their deliveries: the delivery's number (0: none).
  uint64_t delivery = 0;
  int32_t delayMs = -1;                                   // a delayed trigger's delay; -1 for none
  DeliveryOutcome outcome = DeliveryOutcome::kDelivered;  // deliveries only
  // A call: the rule that applied (0: none). A trigger or delivery: the rule and call that caused it.
  JournalCause cause;
  // The delivery whose callback ran on the recording thread (0: none): what the binding did in it.
  uint64_t during = 0;
  // A call made by the binding from inside one of its callbacks.
  bool inCallback = false;
  // A trigger that ran its callback inside the call, or a delivery: how long the callback ran (-1: none ran).
  int64_t callbackUs = -1;
  // Calls only.
  int32_t realCode = 0;
  MockApplied mock = MockApplied::kNone;
  bool ruleAnswered = false;  // the rule's code or result replaced the real one
  uint32_t bufferCount = 0;

  std::string_view name() const { return sharedName != nullptr ? std::string_view(*sharedName) : ownName; }
};

// How often each event was triggered and delivered (its callback ran and returned) and each API called and
// changed (a mock's or a rule's code or result answered), since the library was loaded or the counts were
// cleared: kept across the journal's clears and limits. Counted by the journal, under its lock.
class SurfaceCounts {
 public:
  // Each answers the counts' copy of the name, which stays where it is for the library's life (a clear
  // zeroes the counts and keeps the names); null for an event the library does not know, which is not
  // counted.
  const std::string* countCall(std::string_view name, bool changed);
  const std::string* countTrigger(std::string_view name, bool delivered);
  const std::string* countDelivery(std::string_view name, bool delivered);
  // {"events":{NAME:{"triggered":N,"delivered":N},...},"apis":{NAME:{"calls":N,"changed":N},...}}: every
  // event the library knows (those never triggered at 0), every API called, each sorted by name.
  std::string json() const;
  void clear();

 private:
  struct Event {
    uint64_t triggered = 0;
    uint64_t delivered = 0;
  };
  struct Api {
    uint64_t calls = 0;
    uint64_t changed = 0;
  };
  std::pair<const std::string*, Event*> event(std::string_view name);

  NameMap<Event> events_;  // every event of the library, once one was counted
  NameMap<Api> apis_;      // every API called since the library was loaded; those with no calls are not shown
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
  // `callbackUs`: how long the callback ran, when it ran inside the trigger (-1: it did not).
  void recordTrigger(JournalTarget target, int32_t engineId, const ApiCallParams* params, int32_t code,
                     bool withArguments = false, uint64_t delivery = 0, int32_t delayMs = -1,
                     JournalCause cause = {}, int64_t callbackUs = -1);
  // A queued delivery's end; `params` holds the trigger's name and data.
  void recordDelivery(JournalTarget target, int32_t engineId, const ApiCallParams* params, uint64_t delivery,
                      DeliveryOutcome outcome, int32_t code, JournalCause cause = {},
                      int64_t callbackUs = -1);

  // {"dropped":N,"entries":[...]}; bytes that are not UTF-8 come out as U+FFFD.
  std::string json() const;
  // {"entries":[...]} of the entries `select` keeps, oldest first, written as json() writes them.
  std::string json(const std::function<bool(const JournalEntry&)>& select) const;
  // The journal as a test keeps it to compare with a later run, pretty-printed, one member per line:
  // {"entries":[...]} with every number that depends on what ran before the test (seq and causedBy, engine,
  // fakeEngine, delivery and rule ids) counted from 1 in the order they first appear, and each entry's data
  // parsed where it is JSON; "dropped" when entries were lost to the limit. What the delivery thread recorded
  // for a delivery (what its callback did, then its end) follows the trigger that queued it, so that the
  // order does not depend on how the threads ran.
  std::string snapshot() const;
  // Calls `visit` with every entry held, oldest first, under the journal's lock: it must not call back in.
  template <class Visit>
  void forEach(Visit&& visit) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (std::size_t index = 0; index < count_; ++index) visit(slots_[(head_ + index) % slots_.size()]);
  }
  // The surface counts as SurfaceCounts::json() writes them, and their clear.
  std::string surfaceJson() const;
  void clearSurface();
  // Whether entries are counted at all: off only to measure what counting costs.
  void countSurface(bool on) { countingSurface_.store(on, std::memory_order_relaxed); }
  // Waits until `count` entries that `matches` selects have been recorded (those held when the wait begins
  // included; a clear or a change of limit starts the count again), for at most `timeout`: how many, or
  // nothing at the timeout. Each entry is matched once. `matches` runs under the journal's lock.
  std::optional<std::size_t> waitFor(const std::function<bool(const JournalEntry&)>& matches,
                                     std::size_t count, std::chrono::milliseconds timeout);
  // For a process about to exit: every wait, running or later, ends at once as at its timeout.
  void abandonWaits();
  std::size_t size() const;
  // Sequence numbers go on after a clear.
  void clear();
  // Drops the oldest entries at once when more are held; 0 stops recording.
  void setLimit(std::size_t entries);

  // Marks what the calling thread records, until destroyed, as done during delivery `number`'s callback.
  class DeliveryScope {
   public:
    explicit DeliveryScope(uint64_t number);
    ~DeliveryScope();
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;

   private:
    uint64_t outer_;
  };

  // Ids in creation order, 1 first.
  int32_t nextDebugEngineId() { return debugEngineIds_.fetch_add(1, std::memory_order_relaxed) + 1; }
  int32_t nextFakeEngineId() { return fakeEngineIds_.fetch_add(1, std::memory_order_relaxed) + 1; }

 private:
  // Whether an entry would be kept: checked before anything else, so a stopped journal costs one load.
  bool recording() const { return limit_.load(std::memory_order_relaxed) != 0; }
  // Counts the record through `count` and fills the next slot with its texts, then through `fill`, under the
  // lock.
  template <class Count, class Fill>
  uint64_t record(const ApiCallParams* params, Count count, Fill fill);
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
  SurfaceCounts surface_;
  std::atomic<bool> countingSurface_{true};
  std::atomic<int32_t> debugEngineIds_{0};
  std::atomic<int32_t> fakeEngineIds_{0};
};

// "call", "trigger" or "delivery", as an entry's text names its kind.
const char* kindName(JournalKind kind);

// The entry as the journal's text shows it.
template <class Json>
Json entryJson(const JournalEntry& entry);

}  // namespace kest

/*
 * Keeps a bounded, ordered record of calls, triggers and deliveries, renders it as JSON, lets
 * threads wait on it and counts the names seen. The three recording methods each hand a counter
 * and a filler to one shared routine, which takes the lock, updates the counts, claims a ring
 * slot, fills it and wakes waiting threads. Readers walk the ring from its oldest entry under the
 * same lock, which also guards the counts. Slots are reused, so a filler must set each field a
 * reader may look at, or the former entry's value shows through.
 */
#include "debug/harness/call_journal.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "debug/brief_lock.h"
#include "debug/closest_name.h"
#include "debug/rtc/event_triggers/callback_scope.h"

namespace kest {
namespace {

void copyText(const char* text, bool& has, std::string& into) {
  has = text != nullptr;
  if (has) {
    into.assign(text);
  } else {
    // Clearing drops the text of the slot's former entry but keeps its storage.
    into.clear();
  }
}

const char* mockName(MockApplied mock) {
  switch (mock) {
    case MockApplied::kResult:
      return "result";
    case MockApplied::kCode:
      return "code";
    case MockApplied::kResultOnce:
      return "resultOnce";
    case MockApplied::kCodeOnce:
      return "codeOnce";
    case MockApplied::kNone:
      break;
  }
  return "none";
}

const char* outcomeName(DeliveryOutcome outcome) {
  switch (outcome) {
    case DeliveryOutcome::kObserverGone:
      return "observerGone";
    case DeliveryOutcome::kRaised:
      return "raised";
    case DeliveryOutcome::kDropped:
      return "dropped";
    case DeliveryOutcome::kDelivered:
      break;
  }
  return "delivered";
}

// Keeps a missing text apart from an empty one: a null pointer in the record shows as null, an
// empty string as "".
template <class Json>
Json textOrNull(bool has, std::string_view text) {
  return has ? Json(std::string(text)) : Json(nullptr);
}

}  // namespace

const char* kindName(JournalKind kind) {
  switch (kind) {
    case JournalKind::kTrigger:
      return "trigger";
    case JournalKind::kDelivery:
      return "delivery";
    case JournalKind::kCall:
      break;
  }
  return "call";
}

// Members at their "none" value (false, 0 or -1, by field) are left out, so a reader must take
// absence as none. A delay of 0 is still written, since only -1 means no delay.
template <class Json>
Json entryJson(const JournalEntry& entry) {
  Json json;
  json["seq"] = entry.seq;
  json["kind"] = kindName(entry.kind);
  // The member's name tells which id sequence the number belongs to, and snapshot() renumbers the
  // two apart.
  json[entry.target == JournalTarget::kFakeEngine ? "fakeEngine" : "engine"] = entry.engineId;
  json["name"] = textOrNull<Json>(entry.hasName, entry.name());
  json["data"] = textOrNull<Json>(entry.hasData, entry.data);
  json["code"] = entry.code;
  if (entry.withArguments) json["arguments"] = true;
  if (entry.delivery != 0) json["delivery"] = entry.delivery;
  if (entry.delayMs >= 0) json["delayMs"] = entry.delayMs;
  if (entry.kind == JournalKind::kDelivery) json["outcome"] = outcomeName(entry.outcome);
  if (entry.callbackUs >= 0) json["callbackUs"] = entry.callbackUs;
  if (entry.inCallback) json["inCallback"] = true;
  if (entry.cause.call != 0) json["causedBy"] = entry.cause.call;
  if (entry.cause.rule != 0) json["rule"] = entry.cause.rule;
  if (entry.kind == JournalKind::kCall) {
    json["realCode"] = entry.realCode;
    json["mock"] = entry.ruleAnswered ? "rule" : mockName(entry.mock);
    json["bufferCount"] = entry.bufferCount;
  }
  return json;
}
// The template's body is visible in this file only, so callers elsewhere link against these two
// instantiations; another JSON type needs its own line here.
template nlohmann::json entryJson<nlohmann::json>(const JournalEntry& entry);
template nlohmann::ordered_json entryJson<nlohmann::ordered_json>(const JournalEntry& entry);

namespace {

// The record's texts (null for a null record) into `entry`: its name `name`, as `shared` when the surface
// counts hold it.
void copyTexts(const ApiCallParams* params, std::string_view name, const std::string* shared,
               JournalEntry& entry) {
  entry.hasName = params != nullptr && params->name != nullptr;
  // Set even when null, to overwrite the pointer the slot's former entry left. With a shared name,
  // `ownName` may keep an old text, which name() passes over.
  entry.sharedName = shared;
  if (shared == nullptr) entry.ownName.assign(name);
  copyText(params != nullptr ? params->data : nullptr, entry.hasData, entry.data);
}

// The fields of a trigger or delivery entry, the others reset to what they hold for none.
void fillEvent(JournalEntry& entry, JournalKind kind, JournalTarget target, int32_t engineId, int32_t code,
               uint64_t delivery, JournalCause cause) {
  // `callbackUs` is not reset here, so each caller sets it afterwards; `during` is set by
  // record().
  entry.kind = kind;
  entry.target = target;
  entry.engineId = engineId;
  entry.code = code;
  entry.delivery = delivery;
  entry.cause = cause;
  entry.withArguments = false;
  entry.delayMs = -1;
  entry.outcome = DeliveryOutcome::kDelivered;
  entry.realCode = 0;
  entry.mock = MockApplied::kNone;
  entry.ruleAnswered = false;
  entry.bufferCount = 0;
  entry.inCallback = false;
}

}  // namespace

namespace {

// A null record and a null name both give an empty view, which record() journals but does not
// count.
std::string_view nameOf(const ApiCallParams* params) {
  return params != nullptr && params->name != nullptr ? std::string_view(params->name) : std::string_view();
}

}  // namespace

namespace {

// The delivery whose callback the current thread is running, 0 outside one. Being per thread, it
// needs no lock and leaves entries from other threads unmarked.
thread_local uint64_t tDuring = 0;

}  // namespace

// The previous number is saved and put back by the destructor, so nested scopes work if they end
// in reverse order on the thread that opened them.
CallJournal::DeliveryScope::DeliveryScope(uint64_t number) : outer_(std::exchange(tDuring, number)) {}

CallJournal::DeliveryScope::~DeliveryScope() { tDuring = outer_; }

// The shared path of the three recording methods. `count` and `fill` both run under the lock, so
// neither may call back into the journal. Answers 0 when no entry was kept, which callers can tell
// apart because sequence numbers start at 1.
template <class Count, class Fill>
uint64_t CallJournal::record(const ApiCallParams* params, Count count, Fill fill) {
  const std::string_view name = nameOf(params);
  const bool counting = countingSurface_.load(std::memory_order_relaxed) && !name.empty();
  if (!counting && !recording()) return 0;
  const BriefLock<std::mutex> guard(lock_);
  // Counting comes before the slot is claimed: the entry needs the name pointer this returns, and
  // names are counted even while a limit of 0 keeps entries out.
  const std::string* const shared = counting ? count(name) : nullptr;
  JournalEntry* const entry = nextSlot();
  if (entry == nullptr) return 0;
  copyTexts(params, name, shared, *entry);
  fill(*entry);
  // Set after `fill`, for each kind of entry alike, since a reused slot still holds its former
  // value.
  entry->during = tDuring;
  // `waiters_` is raised under this same lock before a waiter first looks at the entries, so
  // reading 0 here cannot miss one about to sleep.
  if (waiters_ > 0) recorded_.notify_all();
  return entry->seq;
}

uint64_t CallJournal::recordCall(int32_t engineId, const ApiCallParams* params, int32_t realCode,
                                 int32_t code, MockApplied mock, int32_t rule, bool ruleAnswered) {
  const auto count = [&](std::string_view name) {
    return surface_.countCall(name, mock != MockApplied::kNone || ruleAnswered);
  };
  return record(params, count, [&](JournalEntry& entry) {
    entry.kind = JournalKind::kCall;
    entry.withArguments = false;
    entry.delivery = 0;
    entry.delayMs = -1;
    entry.target = JournalTarget::kDebugEngine;
    entry.engineId = engineId;
    entry.code = code;
    entry.realCode = realCode;
    entry.mock = mock;
    // A call carries only the rule that applied to it; the call number in a cause is for triggers
    // and deliveries that a call brought about.
    entry.cause = {0, rule};
    entry.ruleAnswered = ruleAnswered;
    entry.bufferCount = params != nullptr ? params->bufferCount : 0;
    entry.inCallback = tevra::rtc::CallbackScope::active();
    entry.callbackUs = -1;
  });
}

void CallJournal::recordTrigger(JournalTarget target, int32_t engineId, const ApiCallParams* params,
                                int32_t code, bool withArguments, uint64_t delivery, int32_t delayMs,
                                JournalCause cause, int64_t callbackUs) {
  // A trigger answered 0 without a delivery to come ran its callback inside the call.
  const auto count = [&](std::string_view name) {
    return surface_.countTrigger(name, code == 0 && delivery == 0);
  };
  record(params, count, [&](JournalEntry& entry) {
    fillEvent(entry, JournalKind::kTrigger, target, engineId, code, delivery, cause);
    entry.withArguments = withArguments;
    entry.delayMs = delayMs;
    entry.callbackUs = callbackUs;
  });
}

void CallJournal::recordDelivery(JournalTarget target, int32_t engineId, const ApiCallParams* params,
                                 uint64_t delivery, DeliveryOutcome outcome, int32_t code, JournalCause cause,
                                 int64_t callbackUs) {
  const auto count = [&](std::string_view name) {
    return surface_.countDelivery(name, outcome == DeliveryOutcome::kDelivered);
  };
  record(params, count, [&](JournalEntry& entry) {
    fillEvent(entry, JournalKind::kDelivery, target, engineId, code, delivery, cause);
    entry.outcome = outcome;
    entry.callbackUs = callbackUs;
  });
}

JournalEntry* CallJournal::nextSlot() {
  const std::size_t limit = limit_.load(std::memory_order_relaxed);
  JournalEntry* slot = nullptr;
  // The limit may have become 0 since record() looked without the lock, or record() came here only
  // to count. The last branch would otherwise index an empty `slots_`.
  if (limit == 0) return nullptr;
  // Spare slots exist after a clear; they are refilled before the ring grows.
  if (count_ < slots_.size()) {
    slot = &slots_[(head_ + count_) % slots_.size()];
    ++count_;
  } else if (slots_.size() < limit) {
    // Slots are only added while nothing has wrapped: setLimit and clear leave head_ at 0.
    slot = &slots_.emplace_back();
    ++count_;
  } else {
    // The ring is full, so the oldest entry gives way. With a limit of 3 and entries 1, 2, 3 held,
    // entry 4 takes slot 0, `head_` moves to 1 and `dropped_` becomes 1.
    slot = &slots_[head_];
    head_ = (head_ + 1) % slots_.size();
    ++dropped_;
  }
  // Numbered under the lock, so ring order and number order agree; waitFor() relies on this to
  // stop its backward scan.
  slot->seq = nextSeq_++;
  return slot;
}

std::string CallJournal::json() const {
  nlohmann::ordered_json journal;
  {
    std::lock_guard<std::mutex> guard(lock_);
    journal["dropped"] = dropped_;
    // Taken after "dropped" is set: an ordered object stores its members in a vector, so adding
    // one later could leave this reference dangling.
    nlohmann::ordered_json& entries = journal["entries"] = nlohmann::ordered_json::array();
    for (std::size_t index = 0; index < count_; ++index) {
      entries.push_back(entryJson<nlohmann::ordered_json>(slots_[(head_ + index) % slots_.size()]));
    }
  }
  // Written after the lock is released, so recording threads do not wait for it. The default error
  // handler would throw on bytes that are not UTF-8.
  return journal.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string CallJournal::json(const std::function<bool(const JournalEntry&)>& select) const {
  nlohmann::ordered_json found;
  nlohmann::ordered_json& entries = found["entries"] = nlohmann::ordered_json::array();
  // `select` runs under the journal's lock, which is not recursive, so it must not call the
  // journal.
  forEach([&](const JournalEntry& entry) {
    if (select(entry)) entries.push_back(entryJson<nlohmann::ordered_json>(entry));
  });
  return found.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {

// Numbers counted from 1 in the order they are first met; 0 stays 0 (none).
class Renumbering {
 public:
  uint64_t operator()(uint64_t number) {
    if (number == 0) return 0;
    // A number already known keeps its place, because emplace leaves an existing key alone: 57,
    // 60, 57 become 1, 2, 1.
    return numbers_.emplace(number, numbers_.size() + 1).first->second;
  }

 private:
  std::map<uint64_t, uint64_t> numbers_;
};

}  // namespace

namespace {

// The block an entry belongs to: a delivery's end (or drop) its own delivery's, anything else the delivery
// it was recorded during; 0 for the rest.
uint64_t blockOf(const JournalEntry& entry) {
  return entry.kind == JournalKind::kDelivery ? entry.delivery : entry.during;
}

// `entries` with each delivery's block right after the trigger that queued it (blocks whose trigger the
// journal no longer holds at the end), each block in the order it was recorded.
std::vector<const JournalEntry*> causalOrder(const std::vector<const JournalEntry*>& entries) {
  // Block 0 gathers what was recorded outside any delivery. For example, triggers 1 and 2 queue
  // deliveries 1 and 2, then entry 3 is a call during delivery 1, and 4 and 5 are the two ends:
  // the result is 1, 3, 4, 2, 5.
  std::map<uint64_t, std::vector<const JournalEntry*>> blocks;
  for (const JournalEntry* entry : entries) blocks[blockOf(*entry)].push_back(entry);
  std::vector<const JournalEntry*> ordered;
  std::set<uint64_t> placed;
  // The lambda receives itself as an argument because it cannot name itself in its own body.
  const auto place = [&](uint64_t block, const auto& self) -> void {
    // Each block is placed once, which also ends the recursion and lets the last loop ask again
    // for blocks already placed.
    if (!placed.insert(block).second) return;
    for (const JournalEntry* entry : blocks[block]) {
      ordered.push_back(entry);
      if (entry->kind == JournalKind::kTrigger && entry->delivery != 0 && blocks.count(entry->delivery) != 0)
        self(entry->delivery, self);
    }
  };
  place(0, place);
  for (const JournalEntry* entry : entries) place(blockOf(*entry), place);
  return ordered;
}

}  // namespace

std::string CallJournal::snapshot() const {
  std::vector<nlohmann::ordered_json> entries;
  uint64_t dropped = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    dropped = dropped_;
    // Pointers into `slots_` hold only under the lock, since a later record may move or overwrite
    // the slots; they are turned into JSON before it is released.
    std::vector<const JournalEntry*> held;
    held.reserve(count_);
    for (std::size_t index = 0; index < count_; ++index)
      held.push_back(&slots_[(head_ + index) % slots_.size()]);
    entries.reserve(count_);
    for (const JournalEntry* entry : causalOrder(held))
      entries.push_back(entryJson<nlohmann::ordered_json>(*entry));
  }
  Renumbering seqs;
  Renumbering engines;
  Renumbering fakeEngines;
  Renumbering deliveryNumbers;
  Renumbering rules;
  // A cause is renumbered with the entries; one the journal no longer holds keeps a number of its own.
  for (const nlohmann::ordered_json& entry : entries) seqs(entry["seq"].get<uint64_t>());
  const auto renumber = [](nlohmann::ordered_json& entry, const char* member, Renumbering& numbers) {
    // Optional members may be absent, and looking them up with [] would add them as null.
    if (const auto found = entry.find(member); found != entry.end()) *found = numbers(found->get<uint64_t>());
  };
  for (nlohmann::ordered_json& entry : entries) {
    renumber(entry, "seq", seqs);
    renumber(entry, "causedBy", seqs);
    renumber(entry, "engine", engines);
    renumber(entry, "fakeEngine", fakeEngines);
    renumber(entry, "delivery", deliveryNumbers);
    renumber(entry, "rule", rules);
    entry.erase("callbackUs");  // how long a callback ran differs from run to run
    nlohmann::ordered_json& data = entry["data"];
    // A null stays null, and text that does not parse stays a string; the last argument to parse
    // turns exceptions off, giving a discarded value instead.
    if (data.is_string()) {
      nlohmann::ordered_json parsed =
          nlohmann::ordered_json::parse(data.get_ref<const std::string&>(), nullptr, false);
      if (!parsed.is_discarded()) data = std::move(parsed);
    }
  }
  nlohmann::ordered_json document;
  if (dropped != 0) document["dropped"] = dropped;
  document["entries"] = std::move(entries);
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string CallJournal::surfaceJson() const {
  std::lock_guard<std::mutex> guard(lock_);
  return surface_.json();
}

void CallJournal::clearSurface() {
  std::lock_guard<std::mutex> guard(lock_);
  surface_.clear();
}

const std::string* SurfaceCounts::countCall(std::string_view name, bool changed) {
  const auto [kept, api] = apis_.entry(name);
  ++api.calls;
  api.changed += changed ? 1 : 0;
  return &kept;
}

std::pair<const std::string*, SurfaceCounts::Event*> SurfaceCounts::event(std::string_view name) {
  // Only the library's events are counted: a name that is none would be kept for nothing.
  if (events_.empty()) {
    for (const std::string_view known : knownEventNames()) events_[known];
  }
  // Both pointers are null for an unknown name, so the callers test before counting and the
  // journal entry falls back to its own copy.
  return events_.findEntry(name);
}

const std::string* SurfaceCounts::countTrigger(std::string_view name, bool delivered) {
  const auto [kept, counted] = event(name);
  if (counted != nullptr) {
    ++counted->triggered;
    // A queued trigger passes false here and is counted as delivered by countDelivery() when it
    // ends, so one event is not counted twice.
    counted->delivered += delivered ? 1 : 0;
  }
  return kept;
}

const std::string* SurfaceCounts::countDelivery(std::string_view name, bool delivered) {
  const auto [kept, counted] = event(name);
  if (counted != nullptr && delivered) ++counted->delivered;
  return kept;
}

std::string SurfaceCounts::json() const {
  nlohmann::json surface;
  nlohmann::json& events = surface["events"] = nlohmann::json::object();
  for (const std::string_view name : knownEventNames()) {
    const Event* const counted = events_.find(name);
    // The table stays empty until a first event is counted, so a name not found shows zeros.
    const Event event = counted != nullptr ? *counted : Event{};
    events[std::string(name)] = {{"triggered", event.triggered}, {"delivered", event.delivered}};
  }
  nlohmann::json& apis = surface["apis"] = nlohmann::json::object();
  apis_.forEach([&](const std::string& name, const Api& api) {
    // Names survive a clear with zero counts; skipping them makes such an API look uncalled.
    if (api.calls != 0) apis[name] = {{"calls", api.calls}, {"changed", api.changed}};
  });
  return surface.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Entries keep pointing at the names.
void SurfaceCounts::clear() {
  events_.forEach([](const std::string&, Event& event) { event = {}; });
  apis_.forEach([](const std::string&, Api& api) { api = {}; });
}

std::size_t CallJournal::size() const {
  std::lock_guard<std::mutex> guard(lock_);
  return count_;
}

// The slots and `nextSeq_` stay as they are; `count_` alone hides the old entries. A running wait
// is not woken, but sees the changed `clears_` the next time it looks.
void CallJournal::clear() {
  std::lock_guard<std::mutex> guard(lock_);
  ++clears_;
  head_ = 0;
  count_ = 0;
  dropped_ = 0;
}

void CallJournal::setLimit(std::size_t entries) {
  std::lock_guard<std::mutex> guard(lock_);
  ++clears_;
  // Oldest first from slot 0, then the oldest beyond the new limit dropped and spare slots let go.
  std::rotate(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(head_), slots_.end());
  head_ = 0;
  if (count_ > entries) {
    const std::size_t excess = count_ - entries;
    slots_.erase(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(excess));
    dropped_ += excess;
    count_ = entries;
  }
  if (slots_.size() > entries) slots_.resize(entries);
  // Stored under the lock for nextSlot(), and atomic because record() reads it first without the
  // lock.
  limit_.store(entries, std::memory_order_relaxed);
}

}  // namespace kest

namespace kest {

std::optional<std::size_t> CallJournal::waitFor(const std::function<bool(const JournalEntry&)>& matches,
                                                std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(lock_);
  // Entries already counted are not matched again: only those recorded since, unless the journal was
  // cleared or its oldest entries dropped meanwhile.
  std::size_t matched = 0;
  // The highest sequence number already examined, 0 for none.
  uint64_t countedUpTo = 0;
  uint64_t clears = clears_;
  // Runs under the lock on each wakeup and looks only at entries newer than the last look, so
  // `matches` sees each one once unless a clear or limit change restarts the count.
  const auto recount = [&] {
    if (clears != clears_) {
      clears = clears_;
      matched = 0;
      countedUpTo = 0;
    }
    // Newest first, down to the last entry counted.
    for (std::size_t index = count_; index > 0; --index) {
      const JournalEntry& entry = slots_[(head_ + index - 1) % slots_.size()];
      if (entry.seq <= countedUpTo) break;
      if (matches(entry)) ++matched;
    }
    // The check for held entries also keeps the modulo from dividing by zero while there are no
    // slots.
    if (count_ > 0) countedUpTo = slots_[(head_ + count_ - 1) % slots_.size()].seq;
    return matched >= count;
  };
  ++waiters_;
  // Looks once before sleeping, so entries already held can satisfy the wait at once, and a count
  // of 0 always does.
  const bool reached = recorded_.wait_for(lock, timeout, [&] { return waitsAbandoned_ || recount(); });
  --waiters_;
  if (!reached || waitsAbandoned_) return std::nullopt;
  // May exceed `count`: with 5 matching entries held and 2 asked for, the answer is 5.
  return matched;
}

void CallJournal::abandonWaits() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Set under the lock, so a waiter cannot check the flag, miss the change and then sleep
    // through the notification. The flag is not lowered again, which is what ends later waits too.
    waitsAbandoned_ = true;
  }
  recorded_.notify_all();
}

}  // namespace kest

// What every trigger family shares: the return codes, the event table, and the one routine that runs
// the contract of a trigger method.
#pragma once

#include <spdlog/common.h>

#include <cstdint>
#include <deque>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "debug/rtc/event_triggers/log_site.h"

namespace tevra::rtc {

struct EventDetails;

inline constexpr int32_t kTriggerDelivered = 0;
inline constexpr int32_t kTriggerNotHandled = -1;        // not in the family's table, or Call failed
inline constexpr int32_t kTriggerFailed = -2;            // malformed JSON, or the callback raised an error
inline constexpr int32_t kTriggerNoObserver = -7;        // nothing registered for the family
inline constexpr int32_t kTriggerUnknownEvent = -10086;  // no known prefix

// One family's events: event name to the trigger method that runs it on a trigger object handed in at run
// time. A family builds its table once, through sharedTriggerTable, and only reads it after, so lookups need
// no lock and trigger objects of one family, on any thread and nested in each other's callbacks, share it.
// Names are not copied: they must outlive the table (the families register string literals).
class TriggerTable {
 public:
  using Thunk = int32_t (*)(void* trigger, const char* data, uint64_t length, std::string& result);
  using AddEvents = void (*)(TriggerTable& table);

  explicit TriggerTable(std::size_t expectedEntries);
  // Holds what `addEvents` adds; counted by builtTriggerTables().
  TriggerTable(std::size_t expectedEntries, AddEvents addEvents);
  TriggerTable(const TriggerTable&) = delete;
  TriggerTable& operator=(const TriggerTable&) = delete;

  // Keeps the first entry registered under a name; a later one is dropped. A null thunk is kept as an
  // entry that holds no callable.
  void add(std::string_view event, Thunk thunk);
  // As above, for a name the table keeps a copy of, and an event declared with its parameters, which runs
  // it (runDeclaredEvent).
  void addDeclared(std::string event, const EventDetails* details);
  // kTriggerNotHandled when the name is absent; otherwise the code of the entry run on `trigger`. Throws
  // std::bad_function_call for an entry that holds no callable.
  int32_t run(std::string_view event, void* trigger, const char* data, uint64_t length,
              std::string& result) const;

  // The declared event's details; null for an absent name or an event added without them.
  const EventDetails* details(std::string_view event) const;

  std::size_t size() const { return entries_.size(); }
  std::vector<std::string_view> events() const;  // sorted

 private:
  struct Entry {
    std::string_view event;
    Thunk thunk;
    std::size_t hash;
    const EventDetails* details;
  };

  // The slot of `event`: the one naming its entry, or the empty one where it would go.
  std::size_t slotOf(std::string_view event, std::size_t hash) const;
  void resizeSlots(std::size_t entryCapacity);
  // Keeps the first entry of a name; computes the entry's hash.
  void addEntry(Entry entry);

  // Open addressing over a power-of-two number of slots, each empty or one past an index into entries_:
  // a lookup is one hash, a mask and, nearly always, one comparison.
  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_;
  std::deque<std::string> names_;  // the names the table keeps copies of
};

// A declared event with its fixed values, run on `trigger` (event_declarations.h).
int32_t runDeclaredEvent(const EventDetails& details, void* trigger, const char* data, uint64_t length);

// How many tables were built through an AddEvents function in this process: with every family's table
// built once, it stops growing once each family has been used.
std::size_t builtTriggerTables();

// The one table of the family whose events `AddEvents` adds, built on first use by whichever thread gets
// there first (the others wait for it) and never changed after. Never destroyed: a callback still running
// on the delivery thread while the process exits or the library unloads goes on using it.
template <TriggerTable::AddEvents AddEvents>
const TriggerTable& sharedTriggerTable(std::size_t expectedEntries) {
  static const TriggerTable& table = *new TriggerTable(expectedEntries, AddEvents);
  return table;
}

template <class Method>
struct TriggerMethod;
template <class Trigger>
struct TriggerMethod<int32_t (Trigger::*)(const char*, uint64_t, std::string&)> {
  using Object = Trigger;
};

// The table entry that runs `Method` on the trigger object a call hands in.
template <auto Method>
constexpr TriggerTable::Thunk bindTrigger() {
  return [](void* trigger, const char* data, uint64_t length, std::string& result) -> int32_t {
    using Trigger = typename TriggerMethod<decltype(Method)>::Object;
    return (static_cast<Trigger*>(trigger)->*Method)(data, length, result);
  };
}

// The body of every trigger object's Call: the code of the event run on `trigger`, or kTriggerNotHandled
// with one "error code: {}" record at `site` when looking up or running fails with a standard exception.
int32_t callTrigger(const TriggerTable& table, void* trigger, const spdlog::source_loc& site,
                    const char* event, const char* data, uint64_t length, std::string& result);

// Throws when the `length` bytes at `data` are not exactly one well-formed JSON value (surrounding white
// space allowed, comments not). Nothing is read from the value.
void parseStrictJson(const char* data, uint64_t length);

void logException(const spdlog::source_loc& site, const std::exception& error);
void logObserverAddress(const spdlog::source_loc& site, const void* observer);

// kTriggerDelivered once `body` has run, or kTriggerFailed after one "exception: {}" record at `site` when a
// standard exception ends it. Other exceptions pass through.
template <class Body>
int32_t guardTrigger(const spdlog::source_loc& site, Body&& body) {
  try {
    std::forward<Body>(body)();
    return kTriggerDelivered;
  } catch (const std::exception& error) {
    logException(site, error);
    return kTriggerFailed;
  }
}

// The contract of every trigger method: prove the JSON text well-formed, then run `deliver`, which builds
// the callback's arguments, invokes the callback and releases what it built (through owners, so that
// release happens on every path). Returns kTriggerDelivered, or kTriggerFailed after one
// "exception: {}" record at `site` when a standard exception ends the call. Other exceptions pass through.
template <class Deliver>
int32_t runTrigger(const spdlog::source_loc& site, const char* data, uint64_t length, Deliver&& deliver) {
  return guardTrigger(site, [&] {
    parseStrictJson(data, length);
    std::forward<Deliver>(deliver)();
  });
}

}  // namespace tevra::rtc

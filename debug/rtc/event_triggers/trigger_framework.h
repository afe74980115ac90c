// What every trigger family shares: the return codes, the event table, and the one routine that runs
// the contract of a trigger method.
#pragma once

#include <spdlog/common.h>

#include <cstdint>
#include <exception>
#include <memory_resource>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "debug/rtc/event_triggers/log_site.h"

namespace tevra::rtc {

inline constexpr int32_t kTriggerDelivered = 0;
inline constexpr int32_t kTriggerNotHandled = -1;      // not in the family's table, or Call failed
inline constexpr int32_t kTriggerFailed = -2;          // malformed JSON, or the callback raised an error
inline constexpr int32_t kTriggerNoObserver = -7;      // nothing registered for the family
inline constexpr int32_t kTriggerUnknownEvent = -10086;  // no known prefix

// One family's events: event name to the trigger method bound to its trigger object. Every insertion and
// every lookup-and-run holds the table's lock. Names are not copied: they must outlive the table (the
// families register string literals).
class TriggerTable {
 public:
  using Thunk = int32_t (*)(void* object, const char* data, uint64_t length, std::string& result);
  struct Entry {
    void* object = nullptr;
    Thunk thunk = nullptr;
  };

  explicit TriggerTable(std::size_t expectedEntries);
  TriggerTable(const TriggerTable&) = delete;
  TriggerTable& operator=(const TriggerTable&) = delete;

  // Keeps the first entry registered under a name; a later one is dropped.
  void add(std::string_view event, Entry entry);
  // kTriggerNotHandled when the name is absent; otherwise the entry's own code. The lock is held while the
  // entry runs. Throws std::bad_function_call for an entry that holds no callable.
  int32_t run(std::string_view event, const char* data, uint64_t length, std::string& result);

  std::size_t size() const;
  std::vector<std::string_view> events() const;

 private:
  std::pmr::monotonic_buffer_resource arena_;
  std::pmr::unordered_map<std::string_view, Entry> entries_;
  mutable std::mutex lock_;
};

// The table entry for `Method` of `object`, without allocating.
template <auto Method, class Trigger>
TriggerTable::Entry bindTrigger(Trigger* object) {
  return {object, [](void* self, const char* data, uint64_t length, std::string& result) -> int32_t {
            return (static_cast<Trigger*>(self)->*Method)(data, length, result);
          }};
}

// The body of every trigger object's Call: the table's code, or kTriggerNotHandled with one
// "error code: {}" record at `site` when looking up or running fails with a standard exception.
int32_t callTrigger(TriggerTable& table, const spdlog::source_loc& site, const char* event, const char* data,
                    uint64_t length, std::string& result);

// Throws when the `length` bytes at `data` are not exactly one well-formed JSON value (surrounding white
// space allowed, comments not). Nothing is read from the value.
void parseStrictJson(const char* data, uint64_t length);

void logException(const spdlog::source_loc& site, const std::exception& error);
void logObserverAddress(const spdlog::source_loc& site, const void* observer);

// The contract of every trigger method: prove the JSON text well-formed, then run `deliver`, which builds
// the callback's arguments, invokes the callback and releases what it built (through owners, so that
// release happens on every path). Returns kTriggerDelivered, or kTriggerFailed after one
// "exception: {}" record at `site` when a standard exception ends the call. Other exceptions pass through.
template <class Deliver>
int32_t runTrigger(const spdlog::source_loc& site, const char* data, uint64_t length, Deliver&& deliver) {
  try {
    parseStrictJson(data, length);
    std::forward<Deliver>(deliver)();
    return kTriggerDelivered;
  } catch (const std::exception& error) {
    logException(site, error);
    return kTriggerFailed;
  }
}

}  // namespace tevra::rtc

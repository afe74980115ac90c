#include "debug/rtc/event_triggers/trigger_framework.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

#include "debug/json_read.h"

namespace tevra::rtc {
namespace {

constexpr uint32_t kEmptySlot = 0;
// Slots per entry, at least: keeps probe runs short.
constexpr std::size_t kSlotsPerEntry = 2;

std::atomic<std::size_t> gBuiltTables{0};

// spdlog creates its registry on first use, inside its own library, where ThreadSanitizer cannot see the
// guard that orders the creation before other threads' use of it. Creating it while this library loads,
// before any caller's thread can fire a trigger, keeps records written by concurrent first triggers clean.
[[maybe_unused]] const bool gLoggerReady = (spdlog::default_logger_raw(), true);

// Names of one family share a long prefix and differ after it, mostly near the end: mixing the length with
// the last eight bytes and eight from the middle separates them at a fraction of a full hash's cost.
// Names that still collide only make a probe run one slot longer.
std::size_t eventHash(std::string_view event) {
  constexpr std::size_t kWord = sizeof(uint64_t);
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;  // 2^64 divided by the golden ratio
  constexpr unsigned kHighHalf = 32;
  uint64_t tail = 0;
  uint64_t middle = 0;
  const std::size_t size = event.size();
  if (size >= kWord) {
    std::memcpy(&tail, event.data() + size - kWord, kWord);
    std::memcpy(&middle, event.data() + (size - kWord) / 2, kWord);
  } else {
    std::memcpy(&tail, event.data(), size);
  }
  uint64_t hash = (tail ^ (middle * kMultiplier) ^ size) * kMultiplier;
  hash ^= hash >> kHighHalf;
  return static_cast<std::size_t>(hash);
}

std::size_t powerOfTwoAtLeast(std::size_t count) {
  std::size_t power = 1;
  while (power < count) power *= 2;
  return power;
}

}  // namespace

TriggerTable::TriggerTable(std::size_t expectedEntries) {
  entries_.reserve(expectedEntries);
  resizeSlots(expectedEntries);
}

TriggerTable::TriggerTable(std::size_t expectedEntries, AddEvents addEvents) : TriggerTable(expectedEntries) {
  addEvents(*this);
  gBuiltTables.fetch_add(1, std::memory_order_relaxed);
}

std::size_t TriggerTable::slotOf(std::string_view event, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint32_t index = slots_[slot];
    if (index == kEmptySlot) return slot;
    const Entry& entry = entries_[index - 1];
    if (entry.hash == hash && entry.event == event) return slot;
  }
}

void TriggerTable::resizeSlots(std::size_t entryCapacity) {
  slots_.assign(powerOfTwoAtLeast(std::max<std::size_t>(entryCapacity, 1) * kSlotsPerEntry), kEmptySlot);
  for (std::size_t index = 0; index < entries_.size(); ++index) {
    slots_[slotOf(entries_[index].event, entries_[index].hash)] = static_cast<uint32_t>(index + 1);
  }
}

void TriggerTable::add(std::string_view event, Thunk thunk) { addEntry({event, thunk, 0, nullptr}); }

void TriggerTable::addDeclared(std::string event, const EventDetails* details) {
  const std::size_t hash = eventHash(event);
  if (slots_[slotOf(event, hash)] != kEmptySlot) return;
  names_.push_back(std::move(event));
  addEntry({names_.back(), nullptr, hash, details});
}

void TriggerTable::addEntry(Entry entry) {
  entry.hash = eventHash(entry.event);
  if (slots_[slotOf(entry.event, entry.hash)] != kEmptySlot) return;
  entries_.push_back(entry);
  if (entries_.size() * kSlotsPerEntry > slots_.size()) {
    resizeSlots(entries_.size());
    return;
  }
  slots_[slotOf(entry.event, entry.hash)] = static_cast<uint32_t>(entries_.size());
}

const EventDetails* TriggerTable::details(std::string_view event) const {
  const uint32_t index = slots_[slotOf(event, eventHash(event))];
  return index == kEmptySlot ? nullptr : entries_[index - 1].details;
}

int32_t TriggerTable::run(std::string_view event, void* trigger, const char* data, uint64_t length,
                          std::string& result) const {
  const std::size_t hash = eventHash(event);
  const uint32_t index = slots_[slotOf(event, hash)];
  if (index == kEmptySlot) return kTriggerNotHandled;
  const Entry& entry = entries_[index - 1];
  if (entry.details != nullptr) return runDeclaredEvent(*entry.details, trigger, data, length);
  if (entry.thunk == nullptr) throw std::bad_function_call();
  return entry.thunk(trigger, data, length, result);
}

std::vector<std::string_view> TriggerTable::events() const {
  std::vector<std::string_view> names;
  names.reserve(entries_.size());
  for (const Entry& entry : entries_) names.push_back(entry.event);
  std::sort(names.begin(), names.end());
  return names;
}

std::size_t builtTriggerTables() { return gBuiltTables.load(std::memory_order_relaxed); }

int32_t callTrigger(const TriggerTable& table, void* trigger, const spdlog::source_loc& site,
                    const char* event, const char* data, uint64_t length, std::string& result) {
  try {
    return table.run(event, trigger, data, length, result);
  } catch (const std::exception&) {
    spdlog::default_logger_raw()->log(site, spdlog::level::err, "error code: {}", kTriggerNotHandled);
    return kTriggerNotHandled;
  }
}

void parseStrictJson(const char* data, uint64_t length) {
  if (data == nullptr) length = 0;
  // Checking builds no value, so a well-formed text costs no allocation; only a malformed one is parsed
  // again, for the parser's own account of what is wrong.
  if (kest::acceptJson(std::string_view(data, length))) return;
  const auto value = nlohmann::json::parse(data, data + length, nullptr, /*allow_exceptions=*/true,
                                           /*ignore_comments=*/false);
  static_cast<void>(value);
}

void logException(const spdlog::source_loc& site, const std::exception& error) {
  spdlog::default_logger_raw()->log(site, spdlog::level::err, "exception: {}", error.what());
}

void logObserverAddress(const spdlog::source_loc& site, const void* observer) {
  spdlog::default_logger_raw()->log(site, spdlog::level::info,
                                    "TriggerIRtcEngineEventHandlerExEvent observer {}",
                                    static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(observer)));
}

}  // namespace tevra::rtc

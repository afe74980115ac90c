#include "debug/rtc/event_triggers/trigger_framework.h"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <functional>

namespace tevra::rtc {
namespace {

// Bytes per entry of a node-based hash map of string_view to Entry, with room to spare, so that building a
// whole family's table takes one allocation from upstream.
constexpr std::size_t kArenaBytesPerEntry = 80;

}  // namespace

TriggerTable::TriggerTable(std::size_t expectedEntries)
    : arena_(expectedEntries * kArenaBytesPerEntry + 256), entries_(&arena_) {
  entries_.reserve(expectedEntries);
}

void TriggerTable::add(std::string_view event, Entry entry) {
  std::lock_guard<std::mutex> guard(lock_);
  entries_.try_emplace(event, entry);
}

int32_t TriggerTable::run(std::string_view event, const char* data, uint64_t length, std::string& result) {
  std::lock_guard<std::mutex> guard(lock_);
  const auto found = entries_.find(event);
  if (found == entries_.end()) return kTriggerNotHandled;
  if (found->second.thunk == nullptr) throw std::bad_function_call();
  return found->second.thunk(found->second.object, data, length, result);
}

std::size_t TriggerTable::size() const {
  std::lock_guard<std::mutex> guard(lock_);
  return entries_.size();
}

std::vector<std::string_view> TriggerTable::events() const {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<std::string_view> names;
  names.reserve(entries_.size());
  for (const auto& entry : entries_) names.push_back(entry.first);
  return names;
}

int32_t callTrigger(TriggerTable& table, const spdlog::source_loc& site, const char* event, const char* data,
                    uint64_t length, std::string& result) {
  try {
    return table.run(event, data, length, result);
  } catch (const std::exception&) {
    spdlog::default_logger_raw()->log(site, spdlog::level::err, "error code: {}", kTriggerNotHandled);
    return kTriggerNotHandled;
  }
}

void parseStrictJson(const char* data, uint64_t length) {
  const std::string text(data == nullptr ? "" : data, data == nullptr ? 0 : length);
  const auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
  static_cast<void>(value);
}

void logException(const spdlog::source_loc& site, const std::exception& error) {
  spdlog::default_logger_raw()->log(site, spdlog::level::err, "exception: {}", error.what());
}

void logObserverAddress(const spdlog::source_loc& site, const void* observer) {
  spdlog::default_logger_raw()->log(site, spdlog::level::info, "TriggerIRtcEngineEventHandlerExEvent observer {}",
                                    static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(observer)));
}

}  // namespace tevra::rtc

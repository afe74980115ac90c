#include "debug/mock_table.h"

#include <cstring>
#include <utility>

namespace kest {

void MockTable::replace(std::string_view name, MockEntry entry) {
  std::lock_guard<std::mutex> guard(lock_);
  const auto found = entries_.find(name);
  if (found != entries_.end()) {
    found->second = std::move(entry);
  } else {
    entries_.emplace(std::string(name), std::move(entry));
  }
}

void MockTable::mockResult(std::string_view name, std::string_view bytes) {
  replace(name, MockEntry{kMockResult, 0, std::string(bytes)});
}

void MockTable::mockReturnCode(std::string_view name, int32_t code) {
  replace(name, MockEntry{kMockReturnCode, code, {}});
}

int32_t MockTable::apply(std::string_view name, int32_t realCode, char* result) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto found = entries_.find(name);
  if (found == entries_.end()) return realCode;
  const MockEntry& entry = found->second;
  if ((entry.flags & kMockResult) != 0 && result != nullptr && !entry.result.empty()) {
    std::memcpy(result, entry.result.data(), entry.result.size());
  }
  return (entry.flags & kMockReturnCode) != 0 ? entry.returnCode : realCode;
}

std::optional<MockEntry> MockTable::find(std::string_view name) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto found = entries_.find(name);
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

std::size_t MockTable::size() const {
  std::lock_guard<std::mutex> guard(lock_);
  return entries_.size();
}

}  // namespace kest

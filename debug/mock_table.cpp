/*
 * Decides what a mocked call reports in place of its real outcome. The recording methods go
 * through replace or enqueue, which write an entry and mark its name in the filter under one lock.
 * On a call, apply asks the filter first, then takes the lock and answers from the front of the
 * name's queue or, when that is empty, from its standing mock.
 */
#include "debug/mock_table.h"

#include <cstring>
#include <utility>

namespace kest {
namespace {

int32_t answer(const MockAnswer& mock, int32_t realCode, char* result) {
  // An empty result mock leaves the caller's buffer as it was, yet a queued one is still used up.
  if ((mock.flags & kMockResult) != 0 && result != nullptr && !mock.result.empty()) {
    std::memcpy(result, mock.result.data(), mock.result.size());
  }
  return (mock.flags & kMockReturnCode) != 0 ? mock.returnCode : realCode;
}

MockApplied kindOf(const MockAnswer& mock, bool once) {
  // Zero flags mean the name had one-shot mocks only: its entry outlives the drained queue, and
  // later calls get the real code.
  if (mock.flags == 0) return MockApplied::kNone;
  if ((mock.flags & kMockReturnCode) != 0) return once ? MockApplied::kCodeOnce : MockApplied::kCode;
  return once ? MockApplied::kResultOnce : MockApplied::kResult;
}

}  // namespace

void MockTable::replace(std::string_view name, MockAnswer answer) {
  std::lock_guard<std::mutex> guard(lock_);
  // The queued one-shot mocks stay when a standing mock replaces another.
  static_cast<MockAnswer&>(entries_[name]) = std::move(answer);
  // Marked under the same lock as the entry, because apply passes over a name whose bit is
  // missing.
  mocked_.add(name);
}

void MockTable::enqueue(std::string_view name, MockAnswer answer) {
  std::lock_guard<std::mutex> guard(lock_);
  entries_[name].once.push_back(std::move(answer));
  mocked_.add(name);
}

void MockTable::mockResult(std::string_view name, std::string_view bytes) {
  replace(name, MockAnswer{kMockResult, 0, std::string(bytes)});
}

void MockTable::mockReturnCode(std::string_view name, int32_t code) {
  replace(name, MockAnswer{kMockReturnCode, code, {}});
}

void MockTable::mockResultOnce(std::string_view name, std::string_view bytes) {
  enqueue(name, MockAnswer{kMockResult, 0, std::string(bytes)});
}

void MockTable::mockReturnCodeOnce(std::string_view name, int32_t code) {
  enqueue(name, MockAnswer{kMockReturnCode, code, {}});
}

void MockTable::clear(std::string_view name) {
  std::lock_guard<std::mutex> guard(lock_);
  entries_.erase(name);
  // Until the last entry goes, a cleared name costs its calls a lock and a failed lookup.
  if (entries_.empty()) mocked_.clear();
}

void MockTable::clearAll() {
  std::lock_guard<std::mutex> guard(lock_);
  entries_.clear();
  mocked_.clear();
}

std::size_t MockTable::pendingOnce(std::string_view name) const {
  std::lock_guard<std::mutex> guard(lock_);
  const MockEntry* found = entries_.find(name);
  return found == nullptr ? 0 : found->once.size();
}

std::size_t MockTable::pendingOnceAll() const {
  std::lock_guard<std::mutex> guard(lock_);
  std::size_t pending = 0;
  entries_.forEach([&](std::string_view, const MockEntry& entry) { pending += entry.once.size(); });
  return pending;
}

// With codes -2 and -3 queued over a standing 5, four calls report -2, -3, 5 and 5.
int32_t MockTable::apply(std::string_view name, int32_t realCode, char* result, MockApplied* applied) {
  if (applied != nullptr) *applied = MockApplied::kNone;
  if (!mocked_.mayHold(name)) return realCode;
  std::lock_guard<std::mutex> guard(lock_);
  MockEntry* const found = entries_.find(name);
  if (found == nullptr) return realCode;
  MockEntry& entry = *found;
  if (entry.once.empty()) {
    if (applied != nullptr) *applied = kindOf(entry, false);
    return answer(entry, realCode, result);
  }
  if (applied != nullptr) *applied = kindOf(entry.once.front(), true);
  const int32_t code = answer(entry.once.front(), realCode, result);
  // Popped only now, since the answer is read through a reference to the front element.
  entry.once.pop_front();
  return code;
}

// Returns a copy, because an entry may change or go once the lock is released.
std::optional<MockEntry> MockTable::find(std::string_view name) const {
  std::lock_guard<std::mutex> guard(lock_);
  const MockEntry* found = entries_.find(name);
  if (found == nullptr) return std::nullopt;
  return *found;
}

std::size_t MockTable::size() const {
  std::lock_guard<std::mutex> guard(lock_);
  return entries_.size();
}

}  // namespace kest

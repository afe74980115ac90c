// Per API name, what a debug API engine reports instead of the real call's outcome.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "debug/name_map.h"

namespace kest {

// Bits of MockEntry::flags. An entry carries exactly one: the one of the last mock call for its name.
inline constexpr int32_t kMockReturnCode = 1;
inline constexpr int32_t kMockResult = 2;

// The bytes a result mock records: a missing buffer or a length below one records an empty result.
inline std::string_view mockedBytes(const void* bytes, int32_t length) {
  if (bytes == nullptr || length <= 0) return {};
  return {static_cast<const char*>(bytes), static_cast<std::size_t>(length)};
}

// Which mock decided a call's outcome, as the journal names it.
enum class MockApplied : int32_t { kNone, kResult, kCode, kResultOnce, kCodeOnce };

// One mock: a standing one, or one queued for a single call.
struct MockAnswer {
  int32_t flags = 0;
  int32_t returnCode = 0;
  std::string result;  // any bytes, NUL included; copied without a terminator
};

struct MockEntry : MockAnswer {
  MockEntry() = default;
  MockEntry(int32_t flags, int32_t returnCode, std::string result)
      : MockAnswer{flags, returnCode, std::move(result)} {}

  // Taken from the front, one per successful call, before the standing mock.
  std::deque<MockAnswer> once;
};

// Names are byte strings matched exactly. Standing mocks replace each other; one-shot mocks queue. A mutex
// keeps concurrent recording and calling safe; it is uncontended in the usual single-threaded harness.
class MockTable {
 public:
  // Every later successful call of `name` copies `bytes` to the start of its result buffer.
  void mockResult(std::string_view name, std::string_view bytes);
  // Every later successful call of `name` reports `code`.
  void mockReturnCode(std::string_view name, int32_t code);
  // The next successful call of `name` that finds no earlier one-shot mock queued takes this one.
  void mockResultOnce(std::string_view name, std::string_view bytes);
  void mockReturnCodeOnce(std::string_view name, int32_t code);

  // Drops the standing and queued mocks of `name`, or of every name.
  void clear(std::string_view name);
  void clearAll();
  // One-shot mocks still queued for `name`, or for every name.
  std::size_t pendingOnce(std::string_view name) const;
  std::size_t pendingOnceAll() const;

  // The code a call of `name` reports, given the real call's non-negative `realCode`; copies a mocked
  // result to `result` (skipped when `result` is null) and consumes a queued one-shot mock. Finds without
  // allocating or inserting. `applied`, when given, learns which mock decided.
  int32_t apply(std::string_view name, int32_t realCode, char* result, MockApplied* applied = nullptr);

  std::optional<MockEntry> find(std::string_view name) const;
  std::size_t size() const;

 private:
  void replace(std::string_view name, MockAnswer answer);
  void enqueue(std::string_view name, MockAnswer answer);

  mutable std::mutex lock_;
  NameMap<MockEntry> entries_;
  // Every name entries_ held since it was last empty, so that a call of a name never mocked answers
  // without taking the lock.
  NameFilter mocked_;
};

}  // namespace kest

// Per API name, what a debug API engine reports instead of the real call's outcome.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kest {

// Bits of MockEntry::flags. An entry carries exactly one: the one of the last mock call for its name.
inline constexpr int32_t kMockReturnCode = 1;
inline constexpr int32_t kMockResult = 2;

struct MockEntry {
  int32_t flags = 0;
  int32_t returnCode = 0;
  std::string result;  // any bytes, NUL included; copied without a terminator
};

// Names are byte strings matched exactly. Entries are replaced, never removed. A mutex keeps concurrent
// recording and calling safe; it is uncontended in the usual single-threaded harness.
class MockTable {
 public:
  // Every later successful call of `name` copies `bytes` to the start of its result buffer.
  void mockResult(std::string_view name, std::string_view bytes);
  // Every later successful call of `name` reports `code`.
  void mockReturnCode(std::string_view name, int32_t code);

  // The code a call of `name` reports, given the real call's non-negative `realCode`; copies a mocked
  // result to `result` (skipped when `result` is null). Finds without allocating or inserting.
  int32_t apply(std::string_view name, int32_t realCode, char* result) const;

  std::optional<MockEntry> find(std::string_view name) const;
  std::size_t size() const;

 private:
  void replace(std::string_view name, MockEntry entry);

  mutable std::mutex lock_;
  std::map<std::string, MockEntry, std::less<>> entries_;
};

}  // namespace kest

// The mock table on its own: what each recording leaves in an entry, and how a call's outcome is derived.
#include "debug/mock_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kest {
namespace {

using namespace std::string_literals;

// One step of a table row. The rows fill it by position, so a kCode step passes an empty string
// for bytes to reach code, and a kResult step stops early and leaves code at 0.
struct Recording {
  enum Kind { kResult, kCode } kind;
  std::string name;
  std::string bytes;
  int32_t code = 0;
};

// Plays one step into the table through the call its kind selects. The field belonging to the
// other kind is ignored.
void record(MockTable& table, const Recording& recording) {
  if (recording.kind == Recording::kResult) {
    table.mockResult(recording.name, recording.bytes);
  } else {
    table.mockReturnCode(recording.name, recording.code);
  }
}

// The recordings run in order on a fresh table, so a row with several of them shows what the later
// ones leave of the earlier.
struct EntryCase {
  const char* label;
  std::vector<Recording> recordings;
  MockEntry expected;  // the entry of "api" afterwards
};

// Expected entries read as flags, return code, result. Each names a single flag: after the result
// "abc" and then code 5, the entry must be kMockReturnCode, 5 and an empty result, with nothing of
// "abc" left.
const EntryCase kEntryCases[] = {
    {"result alone", {{Recording::kResult, "api", "abc"}}, {kMockResult, 0, "abc"}},
    {"code alone", {{Recording::kCode, "api", "", -3}}, {kMockReturnCode, -3, ""}},
    {"code replaces result",
     {{Recording::kResult, "api", "abc"}, {Recording::kCode, "api", "", 5}},
     {kMockReturnCode, 5, ""}},
    {"result replaces code",
     {{Recording::kCode, "api", "", 5}, {Recording::kResult, "api", "xy"}},
     {kMockResult, 0, "xy"}},
    {"second result replaces a longer first",
     {{Recording::kResult, "api", "a longer result"}, {Recording::kResult, "api", "xy"}},
     {kMockResult, 0, "xy"}},
    {"bytes with NUL kept whole", {{Recording::kResult, "api", "a\0b\0"s}}, {kMockResult, 0, "a\0b\0"s}},
    {"empty result still flags", {{Recording::kResult, "api", ""}}, {kMockResult, 0, ""}},
    {"other names leave the entry alone",
     {{Recording::kCode, "api", "", 7}, {Recording::kResult, "API", "zz"}, {Recording::kCode, "api2", "", 1}},
     {kMockReturnCode, 7, ""}},
};

TEST(MockTableEntries, EachRecordingReplacesTheWholeEntry) {
  for (const EntryCase& row : kEntryCases) {
    SCOPED_TRACE(row.label);
    MockTable table;
    for (const Recording& recording : row.recordings) record(table, recording);
    // The lookup may come back empty, so the assertion has to stand before the entry is
    // dereferenced.
    const auto entry = table.find("api");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(row.expected.flags, entry->flags);
    EXPECT_EQ(row.expected.returnCode, entry->returnCode);
    EXPECT_EQ(row.expected.result, entry->result);
  }
}

// A table holding one result mock and one code mock, asked about many names.
class MockTableApply : public ::testing::Test {
 protected:
  void SetUp() override {
    table.mockResult("setValue", "MOCK");
    table.mockReturnCode("getValue", -9);
    // Differs from "setValue" only by one trailing byte above 0x7F, so a comparison that dropped
    // or stopped at such a byte would mix up the two mocks.
    table.mockResult("setValue\xff", "HIGH");
    table.mockResult("empty", "");
  }

  MockTable table;
};

// Every row passes 4 as the real code over a buffer of "realreal". "setValue" lays its four bytes
// over the front, giving "MOCKreal" and still 4, while "getValue" answers -9 and leaves the buffer
// as it was.
TEST_F(MockTableApply, MatchesNamesExactlyByteForByte) {
  struct Case {
    const char* name;
    int32_t expectedCode;
    std::string expectedBuffer;
  };
  const Case cases[] = {
      {"setValue", 4, "MOCKreal"},  {"getValue", -9, "realreal"}, {"setValue\xff", 4, "HIGHreal"},
      {"empty", 4, "realreal"},     {"SetValue", 4, "realreal"},  // case differs
      {"setvalue", 4, "realreal"},                                // case differs
      {"setValu", 4, "realreal"},                                 // a prefix of a key
      {"setValue2", 4, "realreal"},                               // a key is its prefix
      {"", 4, "realreal"},
  };
  // Taken before the lookups, so that asking for an unknown name cannot quietly add an entry.
  const std::size_t sizeBefore = table.size();
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    std::string buffer = "realreal";
    EXPECT_EQ(row.expectedCode, table.apply(row.name, 4, buffer.data()));
    EXPECT_EQ(row.expectedBuffer, buffer);
  }
  EXPECT_EQ(sizeBefore, table.size()) << "a lookup inserted an entry";
  EXPECT_FALSE(table.find("SetValue").has_value());
}

TEST_F(MockTableApply, NullResultBufferSkipsTheCopyButKeepsTheCode) {
  EXPECT_EQ(3, table.apply("setValue", 3, nullptr));
  EXPECT_EQ(-9, table.apply("getValue", 3, nullptr));
}

TEST_F(MockTableApply, CopiesExactlyTheMockedBytesAndNoTerminator) {
  table.mockResult("bytes", "a\0b"s);
  // Filled with marks and left without a NUL, so a fourth byte written by the copy would show as a
  // lost mark.
  char buffer[] = {'#', '#', '#', '#', '#'};
  EXPECT_EQ(0, table.apply("bytes", 0, buffer));
  // Both strings are built with explicit lengths. Otherwise the comparison would end at the NUL
  // after "a" and miss the rest.
  EXPECT_EQ(std::string("a\0b##", 5), std::string(buffer, sizeof buffer));
}

}  // namespace
}  // namespace kest

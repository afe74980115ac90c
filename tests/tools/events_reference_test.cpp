// docs/events.md is what `kest-trigger events --markdown` writes from the event declarations, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "command_runner.h"

namespace kest::test {
namespace {

constexpr char kRegenerate[] = "build/default/tools/kest-trigger events --markdown > docs/events.md";

// Reads in binary, so line endings reach the comparison unchanged; a file that cannot be opened
// gives an empty text.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t countLinesStartingWith(const std::string& text, const std::string& prefix) {
  return linesStartingWith(text, prefix).size();
}

TEST(EventsReference, DocsEventsIsCurrent) {
  // The braces follow Command's fields: arguments, empty input, no added environment.
  const CommandResult written = runCommand({{KEST_TRIGGER, "events", "--markdown"}, "", {}});
  ASSERT_EQ(written.status, 0) << written.err;
  const std::filesystem::path document = std::filesystem::path(KEST_SOURCE_DIR) / "docs" / "events.md";
  ASSERT_TRUE(std::filesystem::exists(document))
      << "docs/events.md is missing; from the repository's root: " << kRegenerate;
  // Comparing inside EXPECT_TRUE keeps both long texts out of a failure, which then shows the
  // expression and the command to run.
  EXPECT_TRUE(fileText(document) == written.out)
      << "docs/events.md is not what the event declarations say; from the repository's root: " << kRegenerate;
}

TEST(EventsReference, HasASectionPerEventAndAFamilyPerFamily) {
  const CommandResult written = runCommand({{KEST_TRIGGER, "events", "--markdown"}, "", {}});
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(countLinesStartingWith(written.out, "### "), 205u);
  // The trailing space matters: an event's `### ` line has `#` where `## ` needs a space, so the
  // 205 events are not counted among the 16 families.
  EXPECT_EQ(countLinesStartingWith(written.out, "## "), 16u);
  // Every parameter row has a type; a record's fields follow it by their path.
  EXPECT_NE(
      written.out.find("| `speakers` | array of AudioVolumeInfo, counted by `speakerNumber` | 10 records, "
                       "alike |\n| `speakers[].userId` | uint32 | `10` |"),
      std::string::npos);

  const CommandResult family =
      runCommand({{KEST_TRIGGER, "events", "MetadataObserver_", "--markdown"}, "", {}});
  ASSERT_EQ(family.status, 0) << family.err;
  EXPECT_EQ(countLinesStartingWith(family.out, "### "), 3u);
}

TEST(EventsReference, RefusesWhatItCannotDo) {
  // Two refusals: a prefix that no event has, and --pretty together with --markdown.
  for (const auto& arguments :
       {std::vector<std::string>{KEST_TRIGGER, "events", "NoSuchPrefix_", "--markdown"},
        std::vector<std::string>{KEST_TRIGGER, "--pretty", "events", "--markdown"}}) {
    const CommandResult refused = runCommand({arguments, "", {}});
    EXPECT_EQ(refused.status, 2) << arguments.back();
    // A refusal writes nothing to standard output and gives its reason on standard error, so no
    // partial document comes out.
    EXPECT_TRUE(refused.out.empty()) << refused.out;
    EXPECT_FALSE(refused.err.empty());
  }
}

}  // namespace
}  // namespace kest::test

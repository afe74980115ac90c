// The tool's blocks in README.md and docs/*.md, run as they stand: each "$ kest-trigger ..." command's
// standard output must be the lines shown after it (a line "..." stands for any lines; what the block shows
// as "(standard error) ..." need only appear there in some wording), a ```text block after a line
// "<!-- the output of: kest-trigger ... -->" must be that command's output, and each scenario block
// (```jsonl, or JSON lines only) must run to exit status 0. Every other block must be of a kind another test
// runs (python, js, c, cpp) or a ```sh block of commands for the reader's own shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command_runner.h"

namespace kest::test {
namespace {

constexpr char kPrompt[] = "$ ";
constexpr char kTool[] = "kest-trigger";
constexpr char kStandardError[] = "(standard error)";
constexpr char kElision[] = "...";
constexpr char kFence[] = "```";
constexpr char kOutputOf[] = "<!-- the output of: ";
constexpr char kCommentEnd[] = " -->";
constexpr char kScenarioLanguage[] = "jsonl";
constexpr char kOutputLanguage[] = "text";
// Run by python/tests/test_readme.py, js/test/readme.test.js and tests/install/build_consumer.cmake; "sh"
// holds commands for the reader's shell (install steps, by-hand runs of what CTest runs).
constexpr const char* kRunElsewhere[] = {"python", "js", "c", "cpp", "sh"};

struct Block {
  std::string file;
  std::size_t line;      // of the opening fence
  std::string language;  // what follows the opening fence
  std::string before;    // the last line before the opening fence that is not empty
  std::vector<std::string> lines;
};

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

std::vector<std::string> documents() {
  const std::filesystem::path source(KEST_SOURCE_DIR);
  std::vector<std::string> files = {(source / "README.md").string()};
  if (std::filesystem::is_directory(source / "docs")) {
    for (const auto& entry : std::filesystem::directory_iterator(source / "docs")) {
      if (entry.path().extension() == ".md") files.push_back(entry.path().string());
    }
  }
  return files;
}

std::vector<Block> fencedBlocks() {
  std::vector<Block> blocks;
  for (const std::string& file : documents()) {
    std::ifstream in(file);
    std::size_t number = 0;
    std::optional<Block> open;
    std::string before;
    for (std::string line; std::getline(in, line);) {
      ++number;
      if (startsWith(line, kFence)) {
        if (open) {
          blocks.push_back(std::move(*open));
          open.reset();
        } else {
          open = Block{file, number, line.substr(sizeof(kFence) - 1), before, {}};
        }
      } else if (open) {
        open->lines.push_back(line);
      } else if (!line.empty()) {
        before = line;
      }
    }
  }
  return blocks;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether `actual` from `a` on is what `shown` from `s` on shows, "..." standing for any lines.
bool matches(const std::vector<std::string>& shown, std::size_t s, const std::vector<std::string>& actual,
             std::size_t a) {
  if (s == shown.size()) return a == actual.size();
  if (shown[s] == kElision) {
    for (std::size_t skip = a; skip <= actual.size(); ++skip) {
      if (matches(shown, s + 1, actual, skip)) return true;
    }
    return false;
  }
  return a < actual.size() && shown[s] == actual[a] && matches(shown, s + 1, actual, a + 1);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A command of a block and the output shown after it.
struct ShownCommand {
  std::string command;
  std::vector<std::string> out;
  bool showsStandardError = false;
};

std::vector<ShownCommand> toolCommands(const Block& block) {
  std::vector<ShownCommand> commands;
  for (const std::string& line : block.lines) {
    if (startsWith(line, kPrompt)) {
      commands.push_back({line.substr(sizeof(kPrompt) - 1), {}, false});
    } else if (!commands.empty() && startsWith(line, kStandardError)) {
      commands.back().showsStandardError = true;
    } else if (!commands.empty()) {
      commands.back().out.push_back(line);
    }
  }
  // Only the tool's commands: a block may show others.
  std::vector<ShownCommand> tool;
  for (ShownCommand& command : commands) {
    if (startsWith(command.command, kTool)) tool.push_back(std::move(command));
  }
  return tool;
}

bool isScenario(const Block& block) {
  if (block.language == kScenarioLanguage) return true;
  bool any = false;
  for (const std::string& line : block.lines) {
    if (line.empty()) continue;
    if (!startsWith(line, "{\"")) return false;
    any = true;
  }
  return any;
}

TEST(ReadmeBlocks, EveryToolCommandPrintsWhatTheDocumentsShow) {
  const std::string toolDirectory = std::filesystem::path(KEST_TRIGGER).parent_path().string();
  const char* path = std::getenv("PATH");
  std::size_t checked = 0;
  for (const Block& block : fencedBlocks()) {
    for (const ShownCommand& shown : toolCommands(block)) {
      SCOPED_TRACE(block.file + ":" + std::to_string(block.line) + ": " + shown.command);
      // As a reader runs it: from the repository's root, the tool found on the path, through the shell.
      const CommandResult result =
          runCommand({{"/bin/sh", "-c", "cd '" + std::string(KEST_SOURCE_DIR) + "' && " + shown.command},
                      "",
                      {"PATH=" + toolDirectory + ":" + (path == nullptr ? "/usr/bin:/bin" : path)}});
      EXPECT_TRUE(matches(shown.out, 0, linesOf(result.out), 0)) << "shown:\n"
                                                                 << joined(shown.out) << "printed:\n"
                                                                 << result.out << "standard error:\n"
                                                                 << result.err;
      if (shown.showsStandardError) {
        EXPECT_FALSE(result.err.empty()) << "the block shows a line on standard error";
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 0u) << "no \"$ kest-trigger\" command in the documents";
}

// The command a ```text block shows the output of, from the comment line before it.
std::optional<std::string> outputOf(const Block& block) {
  if (block.language != kOutputLanguage || !startsWith(block.before, kOutputOf)) return std::nullopt;
  const std::string rest = block.before.substr(sizeof(kOutputOf) - 1);
  const std::size_t end = rest.rfind(kCommentEnd);
  if (end == std::string::npos) return std::nullopt;
  return rest.substr(0, end);
}

TEST(ReadmeBlocks, EveryShownOutputIsWhatTheCommandPrints) {
  std::size_t checked = 0;
  for (const Block& block : fencedBlocks()) {
    const std::optional<std::string> command = outputOf(block);
    if (!command) continue;
    SCOPED_TRACE(block.file + ":" + std::to_string(block.line) + ": " + *command);
    ASSERT_TRUE(startsWith(*command, kTool)) << "only the tool's output is checked";
    const CommandResult result = runCommand({{"/bin/sh", "-c",
                                              "cd '" + std::string(KEST_SOURCE_DIR) + "' && '" +
                                                  KEST_TRIGGER + "'" + command->substr(sizeof(kTool) - 1)},
                                             "",
                                             {}});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(matches(block.lines, 0, linesOf(result.out), 0)) << "shown:\n"
                                                                 << joined(block.lines) << "printed:\n"
                                                                 << result.out;
    ++checked;
  }
  EXPECT_GT(checked, 0u) << "no shown output in the documents (the README shows the demo's)";
}

// A block no test runs would go stale unseen.
TEST(ReadmeBlocks, EveryBlockIsOneTheTestsRun) {
  for (const Block& block : fencedBlocks()) {
    const bool elsewhere = std::find(std::begin(kRunElsewhere), std::end(kRunElsewhere), block.language) !=
                           std::end(kRunElsewhere);
    const bool here = isScenario(block) || !toolCommands(block).empty() || outputOf(block).has_value();
    EXPECT_TRUE(elsewhere || here)
        << block.file << ":" << block.line << ": a ```" << block.language
        << " block that no test runs: tag it python, js, c, cpp, jsonl or sh, show "
           "\"$ kest-trigger\" commands with their output, or precede a ```text "
           "block with \""
        << kOutputOf << "kest-trigger ..." << kCommentEnd << "\"";
  }
}

TEST(ReadmeBlocks, EveryScenarioBlockRuns) {
  std::size_t checked = 0;
  for (const Block& block : fencedBlocks()) {
    if (!isScenario(block)) continue;
    SCOPED_TRACE(block.file + ":" + std::to_string(block.line));
    const CommandResult result = runCommand({{KEST_TRIGGER, "run", "-"}, joined(block.lines), {}});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    ++checked;
  }
  EXPECT_GT(checked, 0u) << "no scenario block in the documents";
}

}  // namespace
}  // namespace kest::test

// The tool's blocks in README.md and docs/*.md, run as they stand: each "$ kest-trigger ..." command's
// standard output must be the lines shown after it (a line "..." stands for any lines; what the block shows
// as "(standard error) ..." need only appear there in some wording), and each scenario block (JSON lines
// only) must run to exit status 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

struct Block {
  std::string file;
  std::size_t line;  // of the opening fence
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
    for (std::string line; std::getline(in, line);) {
      ++number;
      if (startsWith(line, kFence)) {
        if (open) {
          blocks.push_back(std::move(*open));
          open.reset();
        } else {
          open = Block{file, number, {}};
        }
      } else if (open) {
        open->lines.push_back(line);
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

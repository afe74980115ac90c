// Runs a program as a separate process, the way a person or a script runs the tool, and keeps what it
// printed and its exit status.
#pragma once

#include <string>
#include <vector>

namespace kest::test {

struct CommandResult {
  int status = -1;  // the exit status, or -1 when the process did not exit normally
  std::string out;
  std::string err;
};

struct Command {
  std::vector<std::string> arguments;    // the program first
  std::string input;                     // standard input
  std::vector<std::string> environment;  // NAME=VALUE entries added to (or replacing in) this process's
};

CommandResult runCommand(const Command& command);

// The lines of `text` that start with `prefix`.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix);

}  // namespace kest::test

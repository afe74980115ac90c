/*
 * Runs a program as a child process and returns its output and exit status, and picks lines out of
 * such output. runCommand writes the input to one temporary file, has the spawn open that file and
 * two more as the child's standard streams, waits for the child to end and only then reads the two
 * back. The argument and environment strings are copied first, since the spawn takes arrays of raw
 * pointers into them.
 */
#include "command_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace kest::test {
namespace {

// A file that exists for one run: the child's standard streams go through files, so that no pipe can fill
// up while the child waits for the parent.
class TemporaryFile {
 public:
  TemporaryFile() {
    char pattern[] = "/tmp/kest_tool_test_XXXXXX";
    // mkstemp creates the file and overwrites the X's in pattern, so path_ is taken from it
    // afterwards.
    const int descriptor = mkstemp(pattern);
    if (descriptor < 0) throw std::runtime_error("mkstemp failed");
    close(descriptor);
    path_ = pattern;
  }
  ~TemporaryFile() { std::remove(path_.c_str()); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& path() const { return path_; }
  std::string read() const {
    std::ifstream file(path_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  void write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }

 private:
  std::string path_;
};

std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

std::vector<std::string> mergedEnvironment(const std::vector<std::string>& added) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string current = *entry;
    bool replaced = false;
    // An inherited entry is dropped when an added one has the same name: adding `A=2` to an
    // environment with `A=1` leaves only `A=2`.
    for (const std::string& extra : added) replaced = replaced || nameOf(extra) == nameOf(current);
    if (!replaced) merged.push_back(current);
  }
  merged.insert(merged.end(), added.begin(), added.end());
  return merged;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  // The pointers stay valid only while the strings are neither changed nor destroyed, so the
  // caller keeps texts alive until the spawn returns.
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

CommandResult runCommand(const Command& command) {
  const TemporaryFile input;
  const TemporaryFile out;
  const TemporaryFile err;
  input.write(command.input);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.path().c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.path().c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.path().c_str(), O_WRONLY | O_TRUNC, 0);

  std::vector<std::string> arguments = command.arguments;
  std::vector<std::string> environment = mergedEnvironment(command.environment);
  std::vector<char*> argv = pointersTo(arguments);
  std::vector<char*> envp = pointersTo(environment);

  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  CommandResult result;
  // result.status keeps its -1 here, and the message goes where the child's errors would.
  if (spawned != 0) {
    result.err = "cannot start " + arguments.front();
    return result;
  }
  int status = 0;
  // Blocks until the child has ended, so both files are complete when read.
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = out.read();
  result.err = err.read();
  return result;
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  }
  return lines;
}

}  // namespace kest::test

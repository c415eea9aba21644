#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qzgfx::fixtures {

// Changes to the test's own environment for a program: a value to set, or
// nothing to remove the variable.
using Environment = std::map<std::string, std::optional<std::string>>;

struct Command {
  std::string program;  // looked up on the PATH when it holds no slash
  std::vector<std::string> arguments = {};
  std::filesystem::path folder = {};  // the current one when empty
  Environment environment = {};
  // Files the program's descriptors write to (1 standard output, 2 standard
  // error, others as the program is told); the rest are the test's own.
  std::map<int, std::filesystem::path> outputs = {};
};

// A program started by a test, with no standard input. It is killed when
// the test lets go of it while it still runs.
class ChildProcess {
 public:
  explicit ChildProcess(const Command& command);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  bool running();
#ifndef _WIN32
  // Windows has no signals to send.
  void send(int signal) const;
#endif
  // The exit status once the program has ended by itself within the time
  // given; nothing if it is still running then, or ended by a signal.
  std::optional<int> exitStatus(std::chrono::milliseconds limit);

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int waitStatus_ = 0;
#if defined(_WIN32)
  // The process itself, held so that its id stays its own.
  void* process_ = nullptr;
#endif
};

// Runs a program to its end and gives its standard output, or nothing when it
// could not start, failed or took longer than the limit.
std::optional<std::string> outputOf(const Command& command, std::chrono::milliseconds limit);

std::string readText(const std::filesystem::path& path);

// Runs check while the file cannot be read, in a child process as an
// unprivileged user where the file's mode keeps it from being read (root
// reads any file whatever its mode), and on Windows while the test holds it
// open without letting others read it.
std::optional<bool> whileUnreadable(const std::filesystem::path& folder, const std::filesystem::path& file,
                                    const std::function<bool()>& check);

#ifndef _WIN32
// Runs check in a child process as an unprivileged user: as nobody when the
// tests run as root, who reads any file whatever its mode, and as the
// test's own user otherwise. The folder is opened to that user first.
// Gives check's answer, or nothing when the child could not be made so.
std::optional<bool> asUnprivilegedUser(const std::filesystem::path& folder, const std::function<bool()>& check);
#endif

}  // namespace qzgfx::fixtures

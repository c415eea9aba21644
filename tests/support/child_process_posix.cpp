/*
 * Starts programs with posix_spawnp, polls for their end with waitpid, and runs checks in a forked
 * child that has given up root. The constructor turns a Command into argument and environment
 * vectors and file actions for the new process. After that, running() is where a child is reaped
 * without blocking; it records the result in ended_ and waitStatus_. The other methods go by those
 * fields, because a pid that has been reaped may belong to another process.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "support/child_process.h"

namespace qzgfx::fixtures {
namespace {

constexpr auto kStep = std::chrono::milliseconds(5);

std::vector<std::string> environmentWith(const Environment& changes) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    // Entries are compared by the part before '=', so a changed variable is left out here and its
    // new value, if it has one, is added below without a duplicate.
    if (!changes.contains(variable.substr(0, variable.find('=')))) variables.push_back(variable);
  }
  for (const auto& [name, value] : changes) {
    if (value) variables.push_back(name + "=" + *value);
  }
  return variables;
}

// The argument and environment vectors as posix_spawn takes them, pointing
// into strings that outlive the call.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& string : strings) pointers.push_back(string.data());
  // Both vectors must end with a null pointer, which is how the new process finds their length.
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const Command& command) {
  std::vector<std::string> arguments{command.program};
  arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
  std::vector<std::string> variables = environmentWith(command.environment);
  const std::vector<char*> argv = pointersTo(arguments);
  const std::vector<char*> envp = pointersTo(variables);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order they are added, so a relative output path is resolved inside the
  // command's folder.
  if (!command.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, command.folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  for (const auto& [descriptor, path] : command.outputs)
    posix_spawn_file_actions_addopen(&actions, descriptor, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int error = posix_spawnp(&pid_, command.program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // A failed spawn leaves the pid unspecified; -1 is what started() and the other methods test
  // for.
  if (error != 0) pid_ = -1;
}

ChildProcess::~ChildProcess() {
  if (running()) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool ChildProcess::running() {
  if (pid_ <= 0 || ended_) return false;
  // With WNOHANG, waitpid gives 0 while the child runs and its pid once it has been reaped.
  ended_ = ::waitpid(pid_, &waitStatus_, WNOHANG) == pid_;
  return !ended_;
}

void ChildProcess::send(int signal) const {
  if (pid_ > 0 && !ended_) ::kill(pid_, signal);
}

std::optional<int> ChildProcess::exitStatus(std::chrono::milliseconds limit) {
  // running() is asked before the clock, so a limit of 0 still checks once.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(kStep);
  if (!ended_ || !WIFEXITED(waitStatus_)) return std::nullopt;
  return WEXITSTATUS(waitStatus_);
}

std::optional<bool> asUnprivilegedUser(const std::filesystem::path& folder, const std::function<bool()>& check) {
  constexpr uid_t kNobody = 65534;
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    // The group has to go first: after setuid the process no longer has the right to change it.
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  // Exit codes 0 and 1 carry check's answer; the 2 of a failed switch of user becomes nothing.
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return std::nullopt;
  return WEXITSTATUS(status) == 0;
}

std::optional<bool> whileUnreadable(const std::filesystem::path& folder, const std::filesystem::path& file,
                                    const std::function<bool()>& check) {
  // The file keeps mode 0 after the check.
  if (::chmod(file.c_str(), 0) != 0) return std::nullopt;
  return asUnprivilegedUser(folder, check);
}

}  // namespace qzgfx::fixtures

/*
 * Asks for a folder through the desktop's portal and, only where that reports NoChooser, through
 * zenity or kdialog run as child processes. Each of the two is an argument list that runChooser
 * starts and waits for; its exit status and output then decide between a folder, a cancel and a
 * try with the next. The calls block until the user answers or the choosers run out.
 * settingsFolder stands apart and reads only the environment.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8_paths.h"
#include "platform/sdl/game_choice.h"
#include "platform/sdl/portal_chooser.h"

namespace qzgfx {
namespace {

constexpr std::string_view kTitle = "QZGFX: choose the game's folder (the one that holds STATIC)";

struct ChooserRun {
  bool started = false;
  int status = -1;  // its exit status; -1 where it did not exit by itself
  std::string output;
};

// Runs a chooser with exactly the arguments given (never through a shell),
// with no input, and reads what it writes.
ChooserRun runChooser(const std::vector<std::string>& arguments) {
  ChooserRun run;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The copy on standard output does not carry O_CLOEXEC, so it stays open in the chooser while
  // both original ends close at its exec.
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (spawned != 0) {
    ::close(ends[0]);
    return run;
  }
  run.started = true;
  char buffer[4096];
  // Reads to end of file, which can come only because the parent's own write end is already
  // closed. A read interrupted by a signal is tried again.
  for (;;) {
    const ssize_t count = ::read(ends[0], buffer, sizeof buffer);
    if (count > 0) {
      run.output.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(ends[0]);
  int status = 0;
  // Waiting only after the output has been drained keeps a chooser from blocking on a full pipe
  // while this process waits for it.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

bool onKde() {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  // The variable may hold several names separated by colons, so KDE is looked for anywhere in it.
  return desktop != nullptr && std::string_view(desktop).find("KDE") != std::string_view::npos;
}

std::vector<std::string> zenity(const std::filesystem::path& offered) {
  std::vector<std::string> arguments = {"zenity", "--file-selection", "--directory", "--title=" + std::string(kTitle)};
  // The slash at the end makes zenity open inside the folder: /games/qz is passed as
  // --filename=/games/qz/.
  if (!offered.empty()) arguments.push_back("--filename=" + utf8Name(offered) + "/");
  return arguments;
}

std::vector<std::string> kdialog(const std::filesystem::path& offered) {
  return {"kdialog", "--title", std::string(kTitle), "--getexistingdirectory",
          offered.empty() ? "." : utf8Name(offered)};
}

}  // namespace

std::filesystem::path settingsFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative path counts as not set, so the lookup falls through to HOME.
  if (config != nullptr && config[0] == '/') return std::filesystem::path(config) / "qzgfx";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".config" / "qzgfx";
  return {};
}

DesktopChooser chooseOnDesktop(const std::filesystem::path& offered) {
  DesktopChooser portal = chooseInPortal(kTitle, offered);
  if (portal.choice != DesktopChoice::NoChooser) return portal;
  const std::vector<std::vector<std::string>> choosers =
      onKde() ? std::vector{kdialog(offered), zenity(offered)} : std::vector{zenity(offered), kdialog(offered)};
  // A program that is not installed may show as a failed spawn or as exit status 127; either way
  // the next one gets its turn.
  for (const std::vector<std::string>& chooser : choosers) {
    const ChooserRun run = runChooser(chooser);
    if (!run.started) continue;
    // 1 is Cancel in both; anything else but a folder is a chooser that could not work.
    if (run.status == 1) return {DesktopChoice::GaveUp, {}};
    std::string folder = run.output;
    while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r')) folder.pop_back();
    if (run.status == 0 && !folder.empty()) return {DesktopChoice::Chosen, pathFromUtf8(folder)};
  }
  return {DesktopChoice::NoChooser, {}};
}

}  // namespace qzgfx

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sdl_test_support.h"
#include "support/game_folder.h"

extern char** environ;

namespace qzgfx {
namespace {

using testing::GameFolder;
using testing::solidFrame;
using testing::testPalette;

constexpr auto kStep = std::chrono::milliseconds(10);
constexpr int kStepsBeforeGivingUp = 1000;  // about ten seconds

// Changes to the test's own environment for the program: a value to set, or
// nothing to remove the variable.
using Environment = std::map<std::string, std::optional<std::string>>;

const Environment kDummyDrivers = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// qzgfx started in a game folder, its output going to files there.
class ViewerProcess {
 public:
  ViewerProcess(const std::filesystem::path& folder, const Environment& changes)
      : out_(folder / "stdout.txt"), err_(folder / "stderr.txt") {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string variable = *entry;
      if (!changes.contains(variable.substr(0, variable.find('=')))) variables.push_back(variable);
    }
    for (const auto& [name, value] : changes) {
      if (value) variables.push_back(name + "=" + *value);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = QZGFX_BINARY;
    char* argv[] = {program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) pid_ = -1;
  }
  ViewerProcess(const ViewerProcess&) = delete;
  ViewerProcess& operator=(const ViewerProcess&) = delete;
  ~ViewerProcess() {
    if (running()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  bool started() const { return pid_ > 0; }

  // Whether the program has put its own handler on the signal: from then on
  // the signal asks it to quit instead of killing it.
  bool waitUntilItCatches(int signal) {
    const unsigned long long bit = 1ull << (signal - 1);
    for (int step = 0; step < kStepsBeforeGivingUp && running(); ++step) {
      std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
      for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigCgt:") && (std::stoull(line.substr(7), nullptr, 16) & bit) != 0) return true;
      }
      std::this_thread::sleep_for(kStep);
    }
    return false;
  }

  void send(int signal) const { ::kill(pid_, signal); }

  // The exit status once the program has ended by itself; nothing if it had
  // to be killed, or ended by a signal.
  std::optional<int> exitStatus() {
    for (int step = 0; step < kStepsBeforeGivingUp && running(); ++step) std::this_thread::sleep_for(kStep);
    if (running()) return std::nullopt;
    if (!WIFEXITED(waitStatus_)) return std::nullopt;
    return WEXITSTATUS(waitStatus_);
  }

  std::string out() const { return readText(out_); }
  std::string err() const { return readText(err_); }

 private:
  bool running() {
    if (pid_ <= 0 || ended_) return false;
    ended_ = ::waitpid(pid_, &waitStatus_, WNOHANG) == pid_;
    return !ended_;
  }

  std::filesystem::path out_;
  std::filesystem::path err_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int waitStatus_ = 0;
};

TEST(SdlViewerProgram, ClosedWithSigtermItLeavesTheTitleLinesInTheTerminal) {
  GameFolder folder;
  folder.writePalette(testPalette());
  folder.writeArchive("QZSHAPES.FLX", {EncodedShape{{solidFrame(12, 8, 40)}}});
  ViewerProcess viewer(folder.path(), kDummyDrivers);
  ASSERT_TRUE(viewer.started());
  ASSERT_TRUE(viewer.waitUntilItCatches(SIGTERM));
  // Time to reach the key loop and show its screen; the signal would also be
  // honoured earlier, as soon as the viewer polls.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  viewer.send(SIGTERM);
  EXPECT_EQ(viewer.exitStatus(), 0) << viewer.err();
  EXPECT_EQ(viewer.out(),
            "QZGFX 1.0 - graphics viewer for QZ\n"
            "Shows the shapes, gumps and fonts of QZ and saves them as BMP files.\n"
            "Free software under the MIT licence.\n");
}

TEST(SdlViewerProgram, WithoutThePaletteItExplainsWhereToRunItOnStandardError) {
  GameFolder folder;
  ViewerProcess viewer(folder.path(), kDummyDrivers);
  ASSERT_TRUE(viewer.started());
  EXPECT_EQ(viewer.exitStatus(), 1);
  EXPECT_EQ(viewer.err(),
            "STATIC\\QZPAL.PAL not found!\n"
            "Make sure QZGFX.EXE is in the same directory as QZ.EXE\n");
  EXPECT_EQ(viewer.out(), "");
}

TEST(SdlViewerProgram, AMissingArchiveIsReportedOnStandardError) {
  GameFolder folder;
  folder.writePalette(testPalette());
  ViewerProcess viewer(folder.path(), kDummyDrivers);
  ASSERT_TRUE(viewer.started());
  EXPECT_EQ(viewer.exitStatus(), 1);
  EXPECT_EQ(viewer.err(),
            "STATIC\\QZSHAPES.FLX not found!\n"
            "Make sure QZGFX.EXE is in the same directory as QZ.EXE\n");
  EXPECT_EQ(viewer.out(), "");
}

TEST(SdlViewerProgram, WithoutADisplayItSaysSoInOneLine) {
  GameFolder folder;
  folder.writePalette(testPalette());
  ViewerProcess viewer(folder.path(), {{"SDL_VIDEODRIVER", "x11"},
                                       {"SDL_AUDIODRIVER", "dummy"},
                                       {"DISPLAY", std::nullopt},
                                       {"WAYLAND_DISPLAY", std::nullopt}});
  ASSERT_TRUE(viewer.started());
  EXPECT_EQ(viewer.exitStatus(), 1);
  const std::string err = viewer.err();
  EXPECT_TRUE(err.starts_with("qzgfx: cannot open a window")) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(viewer.out(), "");
}

}  // namespace
}  // namespace qzgfx

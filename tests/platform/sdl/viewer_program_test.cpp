#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sdl_test_support.h"
#include "support/child_process.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::ChildProcess;
using fixtures::Command;
using fixtures::Environment;
using fixtures::GameFolder;
using fixtures::readText;
using fixtures::solidFrame;
using fixtures::testPalette;

constexpr auto kStep = std::chrono::milliseconds(10);
constexpr auto kPatience = std::chrono::seconds(10);

// SDL's window without a window system keeps each picture it shows as a
// file in the current folder, which tells when the key loop shows its screen.
// Without a display, the message box of a failure (standard error leads to
// a file here) cannot open and wait for a click.
const Environment kDummyDrivers = {{"SDL_VIDEODRIVER", "dummy"},
                                   {"SDL_AUDIODRIVER", "dummy"},
                                   {"SDL_VIDEO_DUMMY_SAVE_FRAMES", "1"},
                                   {"DISPLAY", std::nullopt},
                                   {"WAYLAND_DISPLAY", std::nullopt}};

// qzgfx started in a game folder, its output going to files there.
class ViewerProcess {
 public:
  ViewerProcess(const std::filesystem::path& folder, const Environment& changes,
                const std::vector<std::string>& arguments = {})
      : out_(folder / "stdout.txt"),
        err_(folder / "stderr.txt"),
        process_(Command{QZGFX_BINARY, arguments, folder, changes, {{1, out_}, {2, err_}}}) {}

  bool started() const { return process_.started(); }

  // Whether the program has put its own handler on the signal: from then on
  // the signal asks it to quit instead of killing it.
  bool waitUntilItCatches(int signal) {
    const unsigned long long bit = 1ull << (signal - 1);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (process_.running() && std::chrono::steady_clock::now() < deadline) {
      std::ifstream status("/proc/" + std::to_string(process_.pid()) + "/status");
      for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigCgt:") && (std::stoull(line.substr(7), nullptr, 16) & bit) != 0) return true;
      }
      std::this_thread::sleep_for(kStep);
    }
    return false;
  }

  // Whether the window has shown its first picture, which the key loop's
  // first wait for a key does, in the folder the program runs in.
  bool waitUntilItShowsItsScreenIn(const std::filesystem::path& runningIn) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    const auto shown = [&] {
      return std::any_of(std::filesystem::directory_iterator(runningIn), {},
                         [](const auto& entry) { return entry.path().filename().string().starts_with("SDL_window"); });
    };
    while (process_.running() && std::chrono::steady_clock::now() < deadline) {
      if (shown()) return true;
      std::this_thread::sleep_for(kStep);
    }
    return false;
  }

  void send(int signal) const { process_.send(signal); }
  std::optional<int> exitStatus() { return process_.exitStatus(kPatience); }
  std::string out() const { return readText(out_); }
  std::string err() const { return readText(err_); }

 private:
  std::filesystem::path out_;
  std::filesystem::path err_;
  ChildProcess process_;
};

TEST(SdlViewerProgram, ClosedWithSigtermItLeavesTheTitleLinesInTheTerminal) {
  GameFolder folder;
  folder.writePalette(testPalette());
  folder.writeArchive("QZSHAPES.FLX", {EncodedShape{{solidFrame(12, 8, 40)}}});
  ViewerProcess viewer(folder.path(), kDummyDrivers);
  ASSERT_TRUE(viewer.started());
  ASSERT_TRUE(viewer.waitUntilItCatches(SIGTERM));
  // The signal would also be honoured earlier, as soon as the viewer polls.
  ASSERT_TRUE(viewer.waitUntilItShowsItsScreenIn(folder.path()));
  viewer.send(SIGTERM);
  EXPECT_EQ(viewer.exitStatus(), 0) << viewer.err();
  EXPECT_EQ(viewer.out(),
            "QZGFX 1.0 - graphics viewer for QZ\n"
            "Shows the shapes, gumps and fonts of QZ and saves them as BMP files.\n"
            "Free software under the MIT licence.\n");
}

// ALSA, where SDL plays through it, finds no card of that name, as on a
// machine without a sound card.
TEST(SdlViewerProgram, WithoutASoundDeviceItGoesOnSilentAndSaysSoInOneLine) {
  GameFolder folder;
  folder.writePalette(testPalette());
  folder.writeArchive("QZSHAPES.FLX", {EncodedShape{{solidFrame(12, 8, 40)}}});
  ViewerProcess viewer(folder.path(), {{"SDL_VIDEODRIVER", "dummy"},
                                       {"SDL_VIDEO_DUMMY_SAVE_FRAMES", "1"},
                                       {"SDL_AUDIODRIVER", "alsa"},
                                       {"ALSA_CARD", "QzgfxNoSuchCard"}});
  ASSERT_TRUE(viewer.started());
  ASSERT_TRUE(viewer.waitUntilItCatches(SIGTERM));
  ASSERT_TRUE(viewer.waitUntilItShowsItsScreenIn(folder.path()));
  viewer.send(SIGTERM);
  EXPECT_EQ(viewer.exitStatus(), 0) << viewer.err();
  const std::string err = viewer.err();
  EXPECT_TRUE(err.starts_with("qzgfx: no sound (")) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_TRUE(viewer.out().starts_with("QZGFX 1.0")) << "the viewer ran";
}

// Started anywhere with the game's folder named, it runs there.
TEST(SdlViewerProgram, NamedTheGameFolderItStartsThere) {
  GameFolder elsewhere;
  GameFolder game;
  game.writePalette(testPalette());
  game.writeArchive("QZSHAPES.FLX", {EncodedShape{{solidFrame(12, 8, 40)}}});
  ViewerProcess viewer(elsewhere.path(), kDummyDrivers, {game.path().string()});
  ASSERT_TRUE(viewer.started());
  ASSERT_TRUE(viewer.waitUntilItCatches(SIGTERM));
  ASSERT_TRUE(viewer.waitUntilItShowsItsScreenIn(game.path()));
  viewer.send(SIGTERM);
  EXPECT_EQ(viewer.exitStatus(), 0) << viewer.err();
  EXPECT_TRUE(viewer.out().starts_with("QZGFX 1.0")) << viewer.err();
}

TEST(SdlViewerProgram, AGameFolderThatIsNotThereEndsItWithOneLineNamingIt) {
  GameFolder elsewhere;
  std::ofstream(elsewhere.path() / "a-file") << "not a folder";
  for (const std::string name : {"no-such-folder", "a-file"}) {
    ViewerProcess viewer(elsewhere.path(), kDummyDrivers, {name});
    ASSERT_TRUE(viewer.started());
    EXPECT_EQ(viewer.exitStatus(), 1);
    const std::string err = viewer.err();
    EXPECT_TRUE(err.starts_with("qzgfx: cannot start in " + name + ": ")) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(viewer.out(), "");
  }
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

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo_data.h"
#include "platform/display.h"
#include "platform/headless/headless_platform.h"
#include "platform/program.h"
#include "support/child_process.h"
#include "support/game_folder.h"
#include "virtual_display.h"

namespace qzgfx {
namespace {

using namespace std::chrono_literals;
using fixtures::ChildProcess;
using fixtures::Command;
using fixtures::GameFolder;
using fixtures::InFolder;
using fixtures::Picture;
using fixtures::readText;
using fixtures::VirtualDisplay;
using fixtures::WindowId;

constexpr auto kWindowLimit = 20s;
constexpr auto kExitLimit = 20s;
constexpr auto kStep = 50ms;
#if defined(__SANITIZE_ADDRESS__)
// The libraries behind a real window keep memory to the end (D-Bus's where
// the session has no bus), which the leak check cannot tell from the
// program's own; that is checked with SDL's dummy drivers.
constexpr const char* kSanitizerOptions = "detect_leaks=0";
#else
constexpr const char* kSanitizerOptions = "";
#endif

// The command of the desktop's menu entry, as the desktop runs it given no
// file: its Exec line without the field codes, the viewer built here in
// place of the installed one.
std::vector<std::string> menuEntryArguments() {
  std::ifstream entry(QZGFX_DESKTOP_ENTRY);
  for (std::string line; std::getline(entry, line);) {
    if (!line.starts_with("Exec=")) continue;
    std::istringstream words(line.substr(5));
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) {
      if (!word.starts_with('%')) arguments.push_back(word);
    }
    return arguments;
  }
  return {};
}

// A screen as the window shows its pixels, 0xRRGGBB.
Picture pictureOf(const Display& screen) {
  const auto colours = widenedPalette(screen.palette());
  Picture picture{kScreenWidth, kScreenHeight, {}};
  for (const std::uint8_t index : screen.pixels()) {
    const RgbColour colour = colours[index];
    picture.pixels.push_back((std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue);
  }
  return picture;
}

// A home folder with the demo game in games/demo beside another folder,
// settings of its own, and a PATH that holds no folder chooser but those
// the test puts in its bin folder.
class DesktopStart : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = std::make_unique<VirtualDisplay>(work_.path(), true);
    if (!display_->unavailable().empty()) GTEST_SKIP() << display_->unavailable();
    std::filesystem::remove(home_.path() / "STATIC");
    std::ostringstream errors;
    ASSERT_TRUE(writeDemoGameFolder(home_.path() / "games/demo", errors)) << errors.str();
    std::filesystem::create_directories(home_.path() / "games/other");
    std::filesystem::create_directories(home_.path() / "bin");
    home = std::filesystem::canonical(home_.path());
  }

  fixtures::Environment environment() const {
    return display_->environment({{"HOME", home.string()},
                                  {"XDG_CONFIG_HOME", (home / "config").string()},
                                  {"XDG_CURRENT_DESKTOP", std::nullopt},
                                  {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                                  {"XDG_RUNTIME_DIR", std::nullopt},
                                  {"PATH", (home / "bin").string()},
                                  {"QZGFX_TEST_LOG", (home / "chooser.log").string()},
                                  {"SDL_VIDEODRIVER", "x11"},
                                  {"SDL_AUDIODRIVER", "dummy"},
                                  {"ASAN_OPTIONS", kSanitizerOptions}});
  }

  std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments,
                                      const std::filesystem::path& errors = {},
                                      const fixtures::Environment& changes = {}) {
    fixtures::Environment all = environment();
    for (const auto& [name, value] : changes) all[name] = value;
    return std::make_unique<ChildProcess>(Command{
        QZGFX_BINARY, arguments, home, all, {{1, home / "out.txt"}, {2, errors.empty() ? home / "err.txt" : errors}}});
  }

  // Without a display SDL shows its message box in zenity, whose arguments
  // then tell the box's text; the viewer's window is SDL's dummy one.
  static fixtures::Environment boxInZenity() {
    return {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", "dummy"}};
  }

  // The screen the picker shows first, the folder given offered.
  Picture pickerScreen(const std::filesystem::path& offered) const {
    const InFolder in(home);
    HeadlessPlatform platform;
    chooseGameFolder(platform, offered);
    return pictureOf(platform.finalScreen());
  }

  // The screen the viewer starts with in the demo.
  Picture demoStartScreen(const std::filesystem::path& folder = {}) const {
    const InFolder in(folder.empty() ? home / "games/demo" : folder);
    HeadlessPlatform platform;
    runViewer(platform);
    return pictureOf(platform.finalScreen());
  }

  // The process's shown window once it comes to show the screen, each
  // screen pixel as a square of window pixels, centred on black. The
  // picker's window and the viewer's are windows of their own, which the X
  // server may give the same number.
  std::optional<WindowId> windowShowing(const ChildProcess& process, const Picture& screen) {
    const auto deadline = std::chrono::steady_clock::now() + kWindowLimit;
    while (std::chrono::steady_clock::now() < deadline) {
      const auto window = fixtures::shownWindowOf(*display_, process.pid(), 1s);
      const auto shown = window ? fixtures::capture(*display_, *window, work_.path() / "window.ppm") : std::nullopt;
      if (shown && sameScreen(*shown, screen)) return window;
      std::this_thread::sleep_for(kStep);
    }
    return std::nullopt;
  }

  static bool sameScreen(const Picture& shown, const Picture& screen) {
    const int scale = std::min(shown.width / kScreenWidth, shown.height / kScreenHeight);
    if (scale < 1) return false;
    const int left = (shown.width - scale * kScreenWidth) / 2;
    const int top = (shown.height - scale * kScreenHeight) / 2;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const std::uint32_t pixel = shown.pixels[(top + y * scale) * shown.width + left + x * scale];
        if (pixel != screen.pixels[y * kScreenWidth + x]) return false;
      }
    }
    return true;
  }

  bool press(WindowId window, const std::vector<std::vector<std::string>>& keys) {
    if (!fixtures::focus(*display_, window)) return false;
    for (const std::vector<std::string>& key : keys) {
      if (!fixtures::runXdotool(*display_, key)) return false;
    }
    return true;
  }

  // A stand-in for zenity that notes each call, its arguments a line each,
  // and answers a folder chooser with the folder given, or as Cancel.
  void installZenity(const std::string& answer, int status) {
    const std::filesystem::path zenity = home / "bin/zenity";
    std::ofstream(zenity) << "#!/bin/sh\n"
                          << "{ echo call; printf '%s\\n' \"$@\"; echo end; } >> \"$QZGFX_TEST_LOG\"\n"
                          << "case \"$1\" in --file-selection) printf '%s\\n' '" << answer << "'; exit " << status
                          << ";; esac\n"
                          << "exit 0\n";
    std::filesystem::permissions(zenity, std::filesystem::perms::owner_all);
  }

  // A session bus of the test's own whose portal is the stand-in, which
  // answers the folder chooser with the folder given, or as Cancel; what
  // the viewer started next needs to reach it.
  fixtures::Environment startPortal(const std::string& answer) {
    std::filesystem::create_directories(home / "services");
    std::ofstream(home / "services/org.freedesktop.portal.Desktop.service")
        << "[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=/usr/bin/python3 " << QZGFX_STAND_IN_PORTAL
        << "\n";
    std::ofstream(home / "session.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        << " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        << "<busconfig><type>session</type><listen>unix:tmpdir=" << home.string() << "</listen>"
        << "<servicedir>" << (home / "services").string() << "</servicedir>"
        << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
        << "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    fixtures::Environment busEnvironment = environment();
    busEnvironment["QZGFX_TEST_PORTAL_ANSWER"] = answer;
    bus_ = std::make_unique<ChildProcess>(
        Command{"/usr/bin/dbus-daemon",
                {"--config-file=" + (home / "session.conf").string(), "--nofork", "--print-address=1"},
                home,
                busEnvironment,
                {{1, home / "bus.txt"}, {2, home / "bus-errors.txt"}}});
    const auto deadline = std::chrono::steady_clock::now() + kWindowLimit;
    std::string address;
    while (std::chrono::steady_clock::now() < deadline && !address.ends_with('\n')) {
      std::this_thread::sleep_for(kStep);
      address = readText(home / "bus.txt");
    }
    if (!address.ends_with('\n')) return {};
    address.pop_back();
    return {{"DBUS_SESSION_BUS_ADDRESS", address}};
  }

  std::string chooserLog() const { return readText(home / "chooser.log"); }
  std::string remembered() const { return readText(home / "config/qzgfx/game-folder"); }

  std::filesystem::path home;

 private:
  GameFolder work_;
  GameFolder home_;
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<ChildProcess> bus_;
};

TEST_F(DesktopStart, TheMenuEntryOffersThePickerAndTheGameChosenOpensAndIsOfferedFirstNextTime) {
  const std::vector<std::string> arguments = menuEntryArguments();
  ASSERT_EQ(arguments, (std::vector<std::string>{"qzgfx", "--choose-game"}));
  const std::vector<std::string> options(arguments.begin() + 1, arguments.end());

  const auto first = start(options);
  const auto picker = windowShowing(*first, pickerScreen({}));
  ASSERT_TRUE(picker) << "the picker is not shown; " << readText(home / "err.txt");
  ASSERT_TRUE(press(*picker, {{"type", "g"}, {"key", "Return"}, {"type", "d"}, {"key", "Return"}}));
  const auto viewer = windowShowing(*first, demoStartScreen());
  ASSERT_TRUE(viewer) << "the demo is not shown; " << readText(home / "err.txt");
  ASSERT_TRUE(press(*viewer, {{"key", "Escape"}}));
  EXPECT_EQ(first->exitStatus(kExitLimit), 0) << readText(home / "err.txt");
  EXPECT_TRUE(readText(home / "out.txt").starts_with("QZGFX 1.0"));
  EXPECT_EQ(remembered(), (home / "games/demo").string() + "\n");

  const auto second = start(options);
  const auto offered = windowShowing(*second, pickerScreen(home / "games/demo"));
  ASSERT_TRUE(offered) << "the demo is not offered first";
  ASSERT_TRUE(press(*offered, {{"key", "Return"}}));
  const auto again = windowShowing(*second, demoStartScreen());
  ASSERT_TRUE(again);
  ASSERT_TRUE(press(*again, {{"key", "Escape"}}));
  EXPECT_EQ(second->exitStatus(kExitLimit), 0);

  // Esc in the picker, or its window closed, ends the program with nothing to say.
  const auto giveUp = start(options);
  const auto third = windowShowing(*giveUp, pickerScreen(home / "games/demo"));
  ASSERT_TRUE(third);
  ASSERT_TRUE(press(*third, {{"key", "Escape"}}));
  EXPECT_EQ(giveUp->exitStatus(kExitLimit), 0);
  EXPECT_EQ(readText(home / "err.txt"), "");
  EXPECT_EQ(readText(home / "out.txt"), "");
}

TEST_F(DesktopStart, TheDesktopsOwnChooserIsAskedWithTheFolderChosenLastTime) {
  std::filesystem::create_directories(home / "config/qzgfx");
  std::ofstream(home / "config/qzgfx/game-folder") << (home / "games/other").string() << "\n";
  installZenity((home / "games/demo").string(), 0);
  const auto run = start({"--choose-game"});
  const auto viewer = windowShowing(*run, demoStartScreen());
  ASSERT_TRUE(viewer) << readText(home / "err.txt");
  ASSERT_TRUE(press(*viewer, {{"key", "Escape"}}));
  EXPECT_EQ(run->exitStatus(kExitLimit), 0);
  EXPECT_EQ(chooserLog(),
            "call\n--file-selection\n--directory\n--title=QZGFX: choose the game's folder (the one that holds "
            "STATIC)\n--filename=" +
                (home / "games/other").string() + "/\nend\n");
  EXPECT_EQ(remembered(), (home / "games/demo").string() + "\n");

  // Cancel in the chooser ends the program with nothing to say, and opens no window.
  std::filesystem::remove(home / "chooser.log");
  installZenity("", 1);
  const auto cancelled = start({"--choose-game"});
  EXPECT_EQ(cancelled->exitStatus(kExitLimit), 0);
  EXPECT_EQ(readText(home / "err.txt"), "");
  EXPECT_EQ(remembered(), (home / "games/demo").string() + "\n");
}

TEST_F(DesktopStart, ThePortalsChooserIsAskedFirstWhereTheSessionHasOne) {
  if (!std::filesystem::exists("/usr/bin/dbus-daemon")) GTEST_SKIP() << "no dbus-daemon";
  std::filesystem::create_directories(home / "config/qzgfx");
  std::ofstream(home / "config/qzgfx/game-folder") << (home / "games/other").string() << "\n";
  installZenity("", 1);
  // The folder's name as a URI must spell it: a space and a non-ASCII letter.
  const std::filesystem::path chosen = home / "games/d\xc3\xa9mo 2";
  std::filesystem::rename(home / "games/demo", chosen);
  const fixtures::Environment portal = startPortal(chosen.string());
  ASSERT_FALSE(portal.empty()) << readText(home / "bus-errors.txt");
  const auto run = start({"--choose-game"}, {}, portal);
  const auto viewer = windowShowing(*run, demoStartScreen(chosen));
  ASSERT_TRUE(viewer) << readText(home / "err.txt") << chooserLog();
  ASSERT_TRUE(press(*viewer, {{"key", "Escape"}}));
  EXPECT_EQ(run->exitStatus(kExitLimit), 0);
  EXPECT_EQ(chooserLog(),
            "portal\nQZGFX: choose the game's folder (the one that holds STATIC)\ndirectory=True\n"
            "current_folder=b'" +
                (home / "games/other").string() + "\\x00'\nend\n");
  EXPECT_EQ(remembered(), chosen.string() + "\n");
}

TEST_F(DesktopStart, CancelInThePortalsChooserEndsTheProgramWithNothingToSay) {
  if (!std::filesystem::exists("/usr/bin/dbus-daemon")) GTEST_SKIP() << "no dbus-daemon";
  installZenity("", 1);
  const fixtures::Environment portal = startPortal("cancel");
  ASSERT_FALSE(portal.empty()) << readText(home / "bus-errors.txt");
  const auto run = start({"--choose-game"}, {}, portal);
  EXPECT_EQ(run->exitStatus(kExitLimit), 0);
  EXPECT_EQ(readText(home / "err.txt"), "");
  EXPECT_EQ(chooserLog(),
            "portal\nQZGFX: choose the game's folder (the one that holds STATIC)\ndirectory=True\n"
            "current_folder=b''\nend\n");
  EXPECT_FALSE(std::filesystem::exists(home / "config/qzgfx/game-folder"));
}

// The lines of the start-up's failure exit.
const std::string kNoPalette =
    "STATIC\\QZPAL.PAL not found!\n"
    "Make sure QZGFX.EXE is in the same directory as QZ.EXE\n";

TEST_F(DesktopStart, AFolderWithoutTheGameShowsThePartsLinesInAMessageBoxAndIsNotRemembered) {
  installZenity((home / "games/other").string(), 0);
  const auto run = start({"--choose-game"}, {}, boxInZenity());
  EXPECT_EQ(run->exitStatus(kExitLimit), 1);
  EXPECT_EQ(readText(home / "err.txt"), kNoPalette);
  const std::string log = chooserLog();
  // The chooser, then SDL's message box.
  const std::size_t box = log.find("call\n--question\n");
  ASSERT_NE(box, std::string::npos) << log;
  EXPECT_NE(log.find("--title\nQZGFX\n--text\n" + kNoPalette.substr(0, kNoPalette.size() - 1) + "\n", box),
            std::string::npos)
      << log;
  EXPECT_FALSE(std::filesystem::exists(home / "config/qzgfx/game-folder"));
}

TEST_F(DesktopStart, StartedFromATerminalWithoutTheGameItKeepsItsExitAndShowsNoBox) {
  installZenity("", 1);
  // A terminal of the test's own as standard error.
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const std::filesystem::path side = ::ptsname(terminal);
  const auto run = start({}, side, boxInZenity());
  EXPECT_EQ(run->exitStatus(kExitLimit), 1);
  std::string said(4096, '\0');
  said.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::read(terminal, said.data(), said.size()))));
  ::close(terminal);
  EXPECT_EQ(said, "STATIC\\QZPAL.PAL not found!\r\nMake sure QZGFX.EXE is in the same directory as QZ.EXE\r\n");
  EXPECT_EQ(chooserLog(), "");

  // Standard error in a file: the same lines, and the box.
  const auto logged = start({}, {}, boxInZenity());
  EXPECT_EQ(logged->exitStatus(kExitLimit), 1);
  EXPECT_EQ(readText(home / "err.txt"), kNoPalette);
  EXPECT_NE(chooserLog().find("--text\n" + kNoPalette.substr(0, kNoPalette.size() - 1) + "\n"), std::string::npos);
}

}  // namespace
}  // namespace qzgfx

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/display.h"
#include "platform/palette.h"
#include "sound_file.h"
#include "support/child_process.h"
#include "support/game_folder.h"
#include "virtual_display.h"

namespace qzgfx {
namespace {

using namespace std::chrono_literals;
using fixtures::capture;
using fixtures::ChildProcess;
using fixtures::Command;
using fixtures::GameFolder;
using fixtures::Picture;
using fixtures::readText;
using fixtures::VirtualDisplay;
using fixtures::WindowId;

// How the run ends: Esc in the key loop, the window closed by the user
// through the window system, or the terminal closed (SIGHUP) once the first
// of the row's files is written.
enum class Ending { Esc = 0, WindowClosed = 1, HangUp = 2 };

struct WindowSize {
  int width = 0;
  int height = 0;
};

// Window pixels per screen pixel, across and down.
struct PixelScales {
  int across = 0;
  int down = 0;
};

// A tone that sounds after the key at position afterKey of the row's keys,
// with nothing sounding before that key.
struct ExpectedTone {
  std::size_t afterKey = 0;
  double frequencyHz = 0;
};

// One run of qzgfx in a window on the demo data, with the arguments given.
// The keys are those of qzgfx-replay's key script; "Alt+Enter" and
// "resize:WxH" (the window resized by another program, as xdotool does it)
// belong to the window alone and are left out of the replay. The window first
// shows the start screen at its first size, and after the keys the screen the
// replay ends on (unless sameScreen is false) at the window's size then,
// scaled up whole, and after the ending the program has left the same files
// as the replay, among them those named in writes. Without a tone the program
// stays silent throughout.
struct WindowCase {
  std::string_view name;
  std::vector<std::string_view> keys;
  std::vector<std::string> arguments = {};
  std::optional<WindowSize> firstSize = std::nullopt;   // the size that fits the display when not given
  std::optional<WindowSize> windowSize = std::nullopt;  // after the keys; the first size when not given
  std::optional<PixelScales> scales = std::nullopt;     // the largest square ones that fit when not given
  bool sameScreen = true;
  bool windowManager = false;
  bool busyLoopGuarded = false;  // its processor time measured for a while after the keys
  bool waitsForEvents = false;   // and how often it wakes in that while
  std::optional<ExpectedTone> tone = std::nullopt;
  std::vector<std::string_view> writes = {};  // paths in the game folder
  Ending ending = Ending::Esc;
  bool underWine = false;  // also a case of the Windows build's viewer
};

void PrintTo(const WindowCase& row, std::ostream* out) { *out << row.name; }

// The keys of a space-separated group a number of times, then the others.
std::vector<std::string_view> timesThen(int times, std::string_view group, std::vector<std::string_view> then) {
  std::vector<std::string_view> keys;
  for (int time = 0; time < times; ++time) {
    for (std::size_t start = 0; start <= group.size();) {
      const std::size_t end = std::min(group.find(' ', start), group.size());
      keys.push_back(group.substr(start, end - start));
      start = end + 1;
    }
  }
  keys.insert(keys.end(), then.begin(), then.end());
  return keys;
}

constexpr int kBatchTags = 90;

// Each row is one run; a new case is a new row.
const WindowCase kCases[] = {
    {.name = "StartScreenSleepsUntilAnEventComes", .keys = {}, .busyLoopGuarded = true, .waitsForEvents = true},
    {.name = "NavigationKeys",
     .keys = {"Right", "]", "End", "[", "Left", "]", "]", "Home", "Right"},
     .underWine = true},
    {.name = "OriginLinesAndSaveAreaOutlineTypedInEitherCase", .keys = {"]", "c", "A"}, .underWine = true},
    // Esc would only close the panel; the window closed inside it ends the program.
    {.name = "HelpPanelUntilTheWindowIsClosed",
     .keys = {"Right", "F1"},
     .ending = Ending::WindowClosed,
     .underWine = true},
    {.name = "NewBackgroundFromTheColourPicker", .keys = {"B", "Right", "Enter"}, .underWine = true},
    // The outline and the crosshair flash a colour step on every poll, one poll
    // a refresh, so the picture is never the same twice.
    {.name = "ColourPickerFlashesWithoutABusyLoop",
     .keys = {"B"},
     .sameScreen = false,
     .busyLoopGuarded = true,
     .ending = Ending::WindowClosed},
    {.name = "SaveAreaCrosshairFlashesWithoutABusyLoop",
     .keys = {"D"},
     .sameScreen = false,
     .busyLoopGuarded = true,
     .ending = Ending::WindowClosed},
    // A panel passes the wheel over.
    {.name = "MouseWheelStepsFramesAsLeftAndRightDo",
     .keys = {"WheelDown", "WheelDown", "WheelUp", "F1", "WheelDown"},
     .ending = Ending::WindowClosed,
     .underWine = true},
    {.name = "SaveWritesTheReplaysBmpAndConfirmsWithALowTone",
     .keys = {"]", "S", "type:PIC", "Enter"},
     .tone = ExpectedTone{.afterKey = 3, .frequencyHz = 37},
     .writes = {"PIC.BMP"},
     .underWine = true},
    {.name = "BatchWritesTheReplaysBmpsInTagOrder",
     .keys = {"T", "Right", "Right", "T", "]", "T", "P", "V", "type:TAGGED", "Enter"},
     .tone = ExpectedTone{.afterKey = 9, .frequencyHz = 37},
     .writes = {"TAGGED00.BMP", "TAGGED01.BMP", "TAGGED02.BMP"},
     .underWine = true},
    {.name = "ClosingTheWindowEndsAsEscDoes", .keys = {"Right"}, .ending = Ending::WindowClosed, .underWine = true},
    {.name = "AltEnterWithoutAWindowManagerKeepsTheWindowAsItWas", .keys = {"Alt+Enter", "Right"}},
    {.name = "AltEnterPressedAgainWithoutAWindowManagerStillKeepsIt",
     .keys = {"Alt+Enter", "Alt+Enter", "Alt+Enter", "]"}},
    // Each press would hold the keys up while SDL waited for an answer nobody gives.
    {.name = "FortyAltEntersWithoutAWindowManagerHoldNothingUp", .keys = timesThen(40, "Alt+Enter", {"]"})},
    {.name = "AResizeAmongAltEntersWithoutAWindowManagerStays",
     .keys = {"Alt+Enter", "Alt+Enter", "Alt+Enter", "resize:1000x700", "Alt+Enter", "Alt+Enter", "Alt+Enter", "]"},
     .windowSize = WindowSize{1000, 700}},
    // SDL's own count of such a window's bytes overflows; the screen shows in
    // the part of the window a monitor holds, at its top-left corner.
    {.name = "AWindowResizedTo23171SquareShowsTheScreenInItsTopLeftPart",
     .keys = {"resize:23171x23171", "]", "Right"},
     .windowSize = WindowSize{23171, 23171}},
    {.name = "AWindowResizedTo23171SquareAndBackShowsTheScreenAgain",
     .keys = {"resize:23171x23171", "]", "resize:1000x700", "Right"},
     .windowSize = WindowSize{1000, 700}},
    {.name = "ScaleTwoFromTheCommandLine",
     .keys = {"Right"},
     .arguments = {"--scale", "2"},
     .firstSize = WindowSize{640, 400},
     .underWine = true},
    // 5 across and 6 down would not fit a 1280x1024 screen; 4 and 5 is the nearest shape.
    {.name = "MonitorShapedPixelsFromTheCommandLine",
     .keys = {"]", "C"},
     .arguments = {"--aspect"},
     .firstSize = WindowSize{1280, 1000},
     .scales = PixelScales{4, 5}},
    {.name = "FullScreenFromTheCommandLineUnderAWindowManager",
     .keys = {"Right"},
     .arguments = {"--fullscreen"},
     .firstSize = WindowSize{fixtures::kDisplayWidth, fixtures::kDisplayHeight},
     .windowManager = true},
    // The batch goes on to its end, and nothing is left half written.
    {.name = "AClosedTerminalDuringABatchLetsItFinish",
     .keys = timesThen(kBatchTags, "T Right", {"V", "type:PIC", "Enter"}),
     .sameScreen = false,
     .tone = ExpectedTone{.afterKey = 2 * kBatchTags + 2, .frequencyHz = 37},
     .writes = {"PIC00.BMP", "PIC89.BMP"},
     .ending = Ending::HangUp},
    {.name = "AltEnterUnderAWindowManagerFillsTheScreenAtFourTimes",
     .keys = {"Alt+Enter", "Right"},
     .windowSize = WindowSize{fixtures::kDisplayWidth, fixtures::kDisplayHeight},
     .windowManager = true},
    {.name = "AltEnterTwiceUnderAWindowManagerGivesTheWindowBack",
     .keys = {"Alt+Enter", "Alt+Enter", "Right"},
     .windowManager = true,
     .ending = Ending::WindowClosed},
};

constexpr std::chrono::milliseconds kWindowLimit = 10s;
constexpr auto kPictureLimit = 5s;
// A key that changes nothing on the screen shows no sign of having been
// handled; the picture must hold this long once it is right.
constexpr auto kSettleTime = 300ms;
constexpr auto kUnseenKeysTime = 1s;
constexpr auto kGuardWindow = 3s;
// A busy loop takes close to a whole core; the window takes a few per cent
// while it flashes, some twenty under the sanitizers on a busy machine. The
// guard stands well clear of both (the figures themselves are benchmarks).
constexpr double kBusyLoopPercent = 40;
// Idle, the program sleeps until the window system or a signal wakes it;
// polling on a timer it would wake hundreds of times in the guard's while.
constexpr long long kIdleWakeUps = 10;
constexpr auto kExitLimit = 10s;
#if defined(__SANITIZE_ADDRESS__)
// The X, GL and D-Bus libraries behind a real window keep memory to the end,
// some of it in libraries unloaded by then, which the leak check cannot tell
// from the program's own; that is checked with SDL's dummy drivers.
constexpr std::string_view kSanitizerOptions = ":detect_leaks=0";
#else
constexpr std::string_view kSanitizerOptions;
#endif
constexpr double kToneToleranceHz = 2.0;
constexpr std::string_view kAltEnter = "Alt+Enter";
constexpr std::string_view kResize = "resize:";
// A window of more pixels than this is too large for SDL's window pixels.
constexpr std::int64_t kLargestWindowSurface = std::int64_t{1} << 25;
constexpr std::string_view kTitleLines =
    "QZGFX 1.0 - graphics viewer for QZ\n"
    "Shows the shapes, gumps and fonts of QZ and saves them as BMP files.\n"
    "Free software under the MIT licence.\n";

// The key script's names for keys that xdotool names otherwise, and those it
// names alike.
const std::map<std::string_view, std::string_view> kXdotoolNames = {
    {"Esc", "Escape"}, {"Enter", "Return"}, {"Backspace", "BackSpace"}, {kAltEnter, "alt+Return"}};
const std::set<std::string_view> kNamedAlike = {"Tab", "Left", "Right", "Up", "Down", "Home", "End", "Delete", "F1",
                                                "F2",  "F3",   "F4",    "F5", "F6",   "F7",   "F8",  "F9",     "F10"};

bool windowOnly(std::string_view token) { return token == kAltEnter || token.starts_with(kResize); }

// xdotool's arguments for a key of the key script or a change to the window,
// or nothing for a token that has no key to press.
std::optional<std::vector<std::string>> xdotoolFor(std::string_view token, WindowId window) {
  if (token.starts_with(kResize)) {
    const std::string size(token.substr(kResize.size()));
    const std::size_t by = size.find('x');
    if (by == std::string::npos) return std::nullopt;
    return std::vector<std::string>{"windowsize", std::to_string(window), size.substr(0, by), size.substr(by + 1)};
  }
  // Buttons 4 and 5 are the wheel turned up and down, the pointer over the window.
  if (token == "WheelUp") return std::vector<std::string>{"click", "4"};
  if (token == "WheelDown") return std::vector<std::string>{"click", "5"};
  if (const auto named = kXdotoolNames.find(token); named != kXdotoolNames.end())
    return std::vector<std::string>{"key", std::string(named->second)};
  if (kNamedAlike.contains(token)) return std::vector<std::string>{"key", std::string(token)};
  if (token.size() == 1) return std::vector<std::string>{"type", std::string(token)};
  if (token.starts_with("type:")) return std::vector<std::string>{"type", std::string(token.substr(5))};
  return std::nullopt;
}

// Where the screen lies in a window of the size: centred at the scales in
// the window, or in the part of an oversized one that the monitor holds.
struct ScreenInWindow {
  PixelScales scales;
  int left = 0;
  int top = 0;
};

ScreenInWindow screenIn(WindowSize window, std::optional<PixelScales> scales) {
  WindowSize part = window;
  if (std::int64_t{window.width} * window.height > kLargestWindowSurface)
    part = {std::min(window.width, fixtures::kDisplayWidth), std::min(window.height, fixtures::kDisplayHeight)};
  const int square = std::min(part.width / kScreenWidth, part.height / kScreenHeight);
  const PixelScales used = scales.value_or(PixelScales{square, square});
  return {used, (part.width - used.across * kScreenWidth) / 2, (part.height - used.down * kScreenHeight) / 2};
}

// The pixels of a picture of the window (its top-left pixel at window pixel
// (x, y)) unlike the screen as it lies there, black around it; what of the
// picture lies outside the window is not counted.
std::int64_t pixelsUnlike(const Picture& shown, int x, int y, WindowSize window, const ScreenInWindow& place,
                          const Picture& screen) {
  const PixelScales scales = place.scales;
  if (scales.across < 1 || scales.down < 1) return static_cast<std::int64_t>(shown.pixels.size());
  std::int64_t unlike = 0;
  for (int row = 0; row < shown.height; ++row) {
    const int windowY = y + row;
    if (windowY < 0 || windowY >= window.height) continue;
    for (int column = 0; column < shown.width; ++column) {
      const int windowX = x + column;
      if (windowX < 0 || windowX >= window.width) continue;
      const int screenX = windowX - place.left;
      const int screenY = windowY - place.top;
      const bool inside = screenX >= 0 && screenY >= 0 && screenX < kScreenWidth * scales.across &&
                          screenY < kScreenHeight * scales.down;
      const std::uint32_t wanted =
          inside ? screen.pixels[screenY / scales.down * kScreenWidth + screenX / scales.across] : 0;
      if (shown.pixels[row * shown.width + column] != wanted) ++unlike;
    }
  }
  return unlike;
}

// The process's own processor time so far, user and system, from /proc.
std::chrono::duration<double> processorTime(int pid) {
  const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
  // The fields after the program's name in parentheses: state is field 3,
  // utime and stime are 14 and 15.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int skipped = 3; skipped < 14; ++skipped) fields >> field;
  long long userTicks = 0;
  long long systemTicks = 0;
  fields >> userTicks >> systemTicks;
  return std::chrono::duration<double>(static_cast<double>(userTicks + systemTicks) / ::sysconf(_SC_CLK_TCK));
}

// How often the program's main thread has gone to sleep and been woken, from /proc.
long long wakeUps(int pid) {
  std::istringstream status(readText("/proc/" + std::to_string(pid) + "/status"));
  const std::string_view field = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) return std::stoll(line.substr(field.size()));
  }
  return -1;
}

std::uintmax_t sizeOf(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// Every file under the folder by its path there, with its bytes.
std::map<std::string, std::string> filesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().lexically_relative(folder).string()] = readText(entry.path());
  }
  return files;
}

std::string asanOptions() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return (options == nullptr ? "" : options) + std::string(kSanitizerOptions);
}

std::string describe(const fixtures::Sound& sound) {
  std::ostringstream text;
  text << sound.frequencyHz << " Hz for " << sound.sampleCount << " samples from sample " << sound.firstSample;
  return text.str();
}

// The viewer in the window: the build's own qzgfx, or where the environment
// names them (as the Windows build's tests do), the Windows build's
// qzgfx.exe run by wine through QZGFX_WINE_RUN, on the rows marked for it.
struct ViewerProgram {
  std::string program;
  std::vector<std::string> leading;
  bool windows = false;
};

ViewerProgram viewerUnderTest() {
  const char* exe = std::getenv("QZGFX_WINDOWS_VIEWER");
  const char* wine = std::getenv("QZGFX_WINE_RUN");
  if (exe != nullptr && wine != nullptr) return {wine, {exe}, true};
  return {QZGFX_BINARY, {}, false};
}

class RealWindow : public ::testing::TestWithParam<WindowCase> {
 protected:
  void SetUp() override {
    if (viewer_.windows && !GetParam().underWine) GTEST_SKIP() << "run with the native viewer only";
    display_.emplace(work_.path(), GetParam().windowManager);
    if (!display_->unavailable().empty()) GTEST_SKIP() << display_->unavailable();
    for (const std::filesystem::path& folder : {replayFolder(), windowFolder()}) {
      ASSERT_EQ(ChildProcess(Command{QZGFX_MKDEMO_BINARY, {folder.string()}}).exitStatus(kExitLimit), 0);
    }
  }

  // On the bare 1280x1024 display the screen fits four times; under the window
  // manager its frame would not fit beside 1280 pixels, and three times is the
  // most. Windows frames every window.
  WindowSize fittingFirstSize() const {
    return display_->hasWindowManager() || viewer_.windows ? WindowSize{960, 600} : WindowSize{1280, 800};
  }

  // Closes the program's terminal, as it were, as soon as the first file of
  // the batch, its base name given, is begun.
  static bool hangUpOnceBegun(ChildProcess& viewer, const std::filesystem::path& folder, std::string_view baseName) {
    const auto deadline = std::chrono::steady_clock::now() + kExitLimit;
    const auto batchFiles = [&](bool onlyFinished) {
      return std::count_if(std::filesystem::directory_iterator(folder), {}, [&](const auto& entry) {
        const std::string name = entry.path().filename().string();
        return name.starts_with(baseName) && (!onlyFinished || name.ends_with(".BMP"));
      });
    };
    while (batchFiles(false) == 0) {
      if (std::chrono::steady_clock::now() > deadline || !viewer.running()) return false;
      std::this_thread::sleep_for(100us);
    }
    const auto finished = batchFiles(true);
    viewer.send(SIGHUP);
    // Whether it came in the middle of the batch, as it is meant to.
    std::cout << "[ HANGUP   ] sent once " << finished << " files of the batch were written\n";
    return true;
  }

  std::filesystem::path replayFolder() const { return work_.path() / "replay"; }
  std::filesystem::path windowFolder() const { return work_.path() / "window"; }
  std::filesystem::path soundFile() const { return work_.path() / "sound.raw"; }
  std::filesystem::path outFile() const { return work_.path() / "stdout.txt"; }
  std::filesystem::path errFile() const { return work_.path() / "stderr.txt"; }

  // The screen qzgfx-replay ends on for the keys, in the widened palette.
  std::optional<Picture> replayScreen(const std::vector<std::string_view>& keys) {
    const std::filesystem::path pixels = work_.path() / "replay.raw";
    const std::filesystem::path palette = work_.path() / "replay.pal";
    std::vector<std::string> arguments = {"--screen", pixels.string(), "--screen-palette", palette.string()};
    for (const std::string_view key : keys) {
      if (!windowOnly(key)) arguments.emplace_back(key);
    }
    if (ChildProcess(Command{QZGFX_REPLAY_BINARY, arguments, replayFolder()}).exitStatus(kExitLimit) != 0)
      return std::nullopt;
    const std::string indices = readText(pixels);
    const std::string components = readText(palette);
    if (indices.size() != kScreenPixels || components.size() != kPaletteBytes) return std::nullopt;
    Palette sixBit{};
    std::copy(components.begin(), components.end(), sixBit.begin());
    const auto colours = widenedPalette(sixBit);
    Picture screen{kScreenWidth, kScreenHeight, {}};
    for (const char index : indices) {
      const RgbColour colour = colours[static_cast<std::uint8_t>(index)];
      screen.pixels.push_back(std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue);
    }
    return screen;
  }

  // Captures the window until it shows the screen at the size wanted and
  // goes on showing it for the settle time; false when it never does. A
  // window larger than the display is seen as far as the display shows it.
  bool waitUntilTheWindowShows(WindowId window, const Picture& screen, WindowSize size,
                               std::optional<PixelScales> scales) {
    using Clock = std::chrono::steady_clock;
    const std::filesystem::path file = work_.path() / "window.ppm";
    const bool beyondTheDisplay = size.width > fixtures::kDisplayWidth || size.height > fixtures::kDisplayHeight;
    const ScreenInWindow place = screenIn(size, scales);
    const Clock::time_point deadline = Clock::now() + kPictureLimit;
    Clock::time_point rightSince = Clock::time_point::max();
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
      const auto geometry = fixtures::geometryOf(*display_, window);
      const std::optional<Picture> shown =
          beyondTheDisplay ? fixtures::captureScreen(*display_, file) : capture(*display_, window, file);
      const bool sized = geometry && geometry->width == size.width && geometry->height == size.height &&
                         (beyondTheDisplay || (shown && shown->width == size.width && shown->height == size.height));
      const std::int64_t unlike = shown && sized
                                      ? pixelsUnlike(*shown, beyondTheDisplay ? -geometry->x : 0,
                                                     beyondTheDisplay ? -geometry->y : 0, size, place, screen)
                                      : 0;
      if (!shown || !sized || unlike != 0) {
        rightSince = Clock::time_point::max();
        lastWrong_ = shown && geometry ? std::to_string(geometry->width) + "x" + std::to_string(geometry->height) +
                                             " with " + std::to_string(unlike) + " pixels unlike the screen"
                                       : "no picture";
      } else if (rightSince == Clock::time_point::max()) {
        rightSince = now;
      } else if (now - rightSince >= kSettleTime) {
        return true;
      }
    }
    keepForLooking(file);
    return false;
  }

  // The last capture, kept where it outlives the test's own folder.
  void keepForLooking(const std::filesystem::path& file) {
    const std::filesystem::path kept =
        std::filesystem::temp_directory_path() / ("qzgfx-e2e-" + std::string(GetParam().name) + ".ppm");
    std::error_code error;
    std::filesystem::copy_file(file, kept, std::filesystem::copy_options::overwrite_existing, error);
    if (!error) lastWrong_ += "; last capture kept in " + kept.string();
  }

  const ViewerProgram viewer_ = viewerUnderTest();
  GameFolder work_;
  std::optional<VirtualDisplay> display_;
  std::string lastWrong_;
};

TEST_P(RealWindow, ShowsAndLeavesWhatTheReplayDoes) {
  const WindowCase& row = GetParam();
  const std::optional<Picture> startScreen = replayScreen({});
  const std::optional<Picture> endScreen = replayScreen(row.keys);
  ASSERT_TRUE(startScreen && endScreen) << "qzgfx-replay gave no screen";

  std::vector<std::string> arguments = viewer_.leading;
  arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
  ChildProcess viewer(Command{viewer_.program,
                              arguments,
                              windowFolder(),
                              display_->environment({{"SDL_VIDEODRIVER", viewer_.windows ? "windows" : "x11"},
                                                     {"SDL_AUDIODRIVER", "disk"},
                                                     {"SDL_DISKAUDIOFILE", soundFile().string()},
                                                     {"ASAN_OPTIONS", asanOptions()}}),
                              {{1, outFile()}, {2, errFile()}}});
  ASSERT_TRUE(viewer.started());
  const std::optional<WindowId> window = fixtures::shownWindowOf(*display_, viewer.pid(), kWindowLimit);
  ASSERT_TRUE(window) << "no window shown; " << readText(errFile());
  const WindowSize firstSize = row.firstSize.value_or(fittingFirstSize());
  ASSERT_TRUE(waitUntilTheWindowShows(*window, *startScreen, firstSize, row.scales))
      << "the start screen at its first size is not shown: " << lastWrong_;
  ASSERT_TRUE(fixtures::focus(*display_, *window));
  ASSERT_TRUE(fixtures::runXdotool(*display_, {"mousemove", "--window", std::to_string(*window), "40", "40"}));

  // Where the sound file had got to as each key was pressed: what is before
  // a key's mark was played before the key.
  std::vector<std::uintmax_t> soundMarks;
  for (const std::string_view key : row.keys) {
    const auto arguments = xdotoolFor(key, *window);
    ASSERT_TRUE(arguments) << "no key to press for " << key;
    soundMarks.push_back(sizeOf(soundFile()));
    ASSERT_TRUE(fixtures::runXdotool(*display_, *arguments)) << key;
  }
  if (row.ending == Ending::HangUp) {
    ASSERT_TRUE(hangUpOnceBegun(viewer, windowFolder(), "PIC"));
  } else if (row.sameScreen) {
    EXPECT_TRUE(waitUntilTheWindowShows(*window, *endScreen, row.windowSize.value_or(firstSize), row.scales))
        << "the window does not show the replay's screen: " << lastWrong_;
  } else {
    std::this_thread::sleep_for(kUnseenKeysTime);
  }

  if (row.busyLoopGuarded) {
    const auto startedAt = std::chrono::steady_clock::now();
    const auto before = processorTime(viewer.pid());
    const long long wokenBefore = wakeUps(viewer.pid());
    std::this_thread::sleep_for(kGuardWindow);
    const auto used = processorTime(viewer.pid()) - before;
    const long long woken = wakeUps(viewer.pid()) - wokenBefore;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - startedAt;
    const double percent = 100 * used / elapsed;
    EXPECT_LT(percent, kBusyLoopPercent) << "a busy loop: " << percent << "% of a core over " << elapsed.count()
                                         << " s";
    if (row.waitsForEvents) {
      EXPECT_GE(wokenBefore, 0);
      EXPECT_LE(woken, kIdleWakeUps) << "woken " << woken << " times in " << elapsed.count() << " s";
    }
  }

  if (row.ending == Ending::Esc) {
    ASSERT_TRUE(fixtures::runXdotool(*display_, {"key", "Escape"}));
  } else if (row.ending == Ending::WindowClosed) {
    ASSERT_TRUE(fixtures::askToClose(*display_, *window)) << "the window takes no close request";
  }
  EXPECT_EQ(viewer.exitStatus(kExitLimit), 0) << readText(errFile());
  // Windows writes text with its own line ends, as its programs do.
  std::string titleLines(kTitleLines);
  if (viewer_.windows) titleLines = std::regex_replace(titleLines, std::regex("\n"), "\r\n");
  EXPECT_EQ(readText(outFile()), titleLines);

  const auto written = filesIn(windowFolder());
  const auto replayed = filesIn(replayFolder());
  for (const auto& [name, bytes] : replayed) {
    const auto found = written.find(name);
    EXPECT_TRUE(found != written.end() && found->second == bytes) << name << " is not as the replay left it";
  }
  for (const auto& [name, bytes] : written) EXPECT_TRUE(replayed.contains(name)) << name << " was not replayed";
  for (const std::string_view name : row.writes) EXPECT_TRUE(written.contains(std::string(name))) << name << " missing";

  const std::vector<std::int16_t> samples = fixtures::readSoundFile(soundFile());
  const auto sounds = fixtures::soundsIn(samples, fixtures::kSoundFileSampleRate);
  const std::uintmax_t quietUntil = row.tone ? soundMarks.at(row.tone->afterKey) / 2 : samples.size();
  for (const fixtures::Sound& sound : sounds) {
    EXPECT_GE(static_cast<std::uintmax_t>(sound.firstSample), quietUntil) << "sounded too early: " << describe(sound);
  }
  // A program that ends the moment its batch is done may cut the batch's tone short.
  if (row.tone && row.ending != Ending::HangUp) {
    EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(),
                            [&](const fixtures::Sound& sound) {
                              return std::abs(sound.frequencyHz - row.tone->frequencyHz) <= kToneToleranceHz;
                            }))
        << "no tone near " << row.tone->frequencyHz << " Hz";
  }
}

INSTANTIATE_TEST_SUITE_P(Demo, RealWindow, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qzgfx

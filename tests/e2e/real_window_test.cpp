#include <gtest/gtest.h>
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

// How the run ends: Esc in the key loop, or the window closed by the user
// through the window system.
enum class Ending { Esc = 0, WindowClosed = 1 };

struct WindowSize {
  int width = 0;
  int height = 0;
};

// A tone that sounds after the key at position afterKey of the row's keys,
// with nothing sounding before that key.
struct ExpectedTone {
  std::size_t afterKey = 0;
  double frequencyHz = 0;
};

// One run of qzgfx in a window on the demo data. The keys are those of
// qzgfx-replay's key script; "Alt+Enter" belongs to the window alone and is
// left out of the replay. After the keys, the window shows the screen the
// replay ends on (unless sameScreen is false), scaled up whole, and after the
// ending the program has left the same files as the replay, among them those
// named in writes. Without a tone the program stays silent throughout.
struct WindowCase {
  std::string_view name;
  std::vector<std::string_view> keys;
  WindowSize windowSize = {960, 600};
  bool sameScreen = true;
  bool windowManager = false;
  std::optional<double> cpuLimitPercent = std::nullopt;  // measured over five seconds after the keys
  std::optional<ExpectedTone> tone = std::nullopt;
  std::vector<std::string_view> writes = {};  // paths in the game folder
  Ending ending = Ending::Esc;
};

void PrintTo(const WindowCase& row, std::ostream* out) { *out << row.name; }

// Each row is one run; a new case is a new row.
const WindowCase kCases[] = {
    {.name = "StartScreenIdlesUnderTwoPercentOfACore", .keys = {}, .cpuLimitPercent = 2.0},
    {.name = "NavigationKeys", .keys = {"Right", "]", "End", "[", "Left", "]", "]", "Home", "Right"}},
    {.name = "OriginLinesAndSaveAreaOutlineTypedInEitherCase", .keys = {"]", "c", "A"}},
    // Esc would only close the panel; the window closed inside it ends the program.
    {.name = "HelpPanelUntilTheWindowIsClosed", .keys = {"Right", "F1"}, .ending = Ending::WindowClosed},
    {.name = "NewBackgroundFromTheColourPicker", .keys = {"B", "Right", "Enter"}},
    // The outline and the crosshair flash a colour step on every poll, so the
    // picture is never the same twice.
    {.name = "ColourPickerFlashesUnderFifteenPercentOfACore",
     .keys = {"B"},
     .sameScreen = false,
     .cpuLimitPercent = 15.0,
     .ending = Ending::WindowClosed},
    {.name = "SaveAreaCrosshairFlashesUnderFifteenPercentOfACore",
     .keys = {"D"},
     .sameScreen = false,
     .cpuLimitPercent = 15.0,
     .ending = Ending::WindowClosed},
    {.name = "SaveWritesTheReplaysBmpAndConfirmsWithALowTone",
     .keys = {"]", "S", "type:PIC", "Enter"},
     .tone = ExpectedTone{.afterKey = 3, .frequencyHz = 37},
     .writes = {"PIC.BMP"}},
    {.name = "ClosingTheWindowEndsAsEscDoes", .keys = {"Right"}, .ending = Ending::WindowClosed},
    {.name = "AltEnterWithoutAWindowManagerKeepsTheWindowAsItWas", .keys = {"Alt+Enter", "Right"}},
    {.name = "AltEnterPressedAgainWithoutAWindowManagerStillKeepsIt",
     .keys = {"Alt+Enter", "Alt+Enter", "Alt+Enter", "]"}},
    {.name = "AltEnterUnderAWindowManagerFillsTheScreenAtFourTimes",
     .keys = {"Alt+Enter", "Right"},
     .windowSize = {fixtures::kDisplayWidth, fixtures::kDisplayHeight},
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
constexpr auto kCpuWindow = 5s;
constexpr auto kExitLimit = 10s;
#if defined(__SANITIZE_ADDRESS__)
// The sanitizers check every memory access, which makes the idle loop dearer
// than in the program as it is shipped, for which the limits are set.
constexpr double kCpuLimitScale = 3;
// The X, GL and D-Bus libraries behind a real window keep memory to the end,
// some of it in libraries unloaded by then, which the leak check cannot tell
// from the program's own; that is checked with SDL's dummy drivers.
constexpr std::string_view kSanitizerOptions = ":detect_leaks=0";
#else
constexpr double kCpuLimitScale = 1;
constexpr std::string_view kSanitizerOptions;
#endif
constexpr double kToneToleranceHz = 2.0;
constexpr std::string_view kWindowOnlyKey = "Alt+Enter";
constexpr std::string_view kTitleLines =
    "QZGFX 1.0 - graphics viewer for QZ\n"
    "Shows the shapes, gumps and fonts of QZ and saves them as BMP files.\n"
    "Free software under the MIT licence.\n";

// The key script's names for keys that xdotool names otherwise, and those it
// names alike.
const std::map<std::string_view, std::string_view> kXdotoolNames = {
    {"Esc", "Escape"}, {"Enter", "Return"}, {"Backspace", "BackSpace"}, {kWindowOnlyKey, "alt+Return"}};
const std::set<std::string_view> kNamedAlike = {"Tab", "Left", "Right", "Up", "Down", "Home", "End", "Delete", "F1",
                                                "F2",  "F3",   "F4",    "F5", "F6",   "F7",   "F8",  "F9",     "F10"};

// xdotool's arguments for a key of the key script, or nothing for a token
// that has no key to press.
std::optional<std::vector<std::string>> xdotoolFor(std::string_view token) {
  if (const auto named = kXdotoolNames.find(token); named != kXdotoolNames.end())
    return std::vector<std::string>{"key", std::string(named->second)};
  if (kNamedAlike.contains(token)) return std::vector<std::string>{"key", std::string(token)};
  if (token.size() == 1) return std::vector<std::string>{"type", std::string(token)};
  if (token.starts_with("type:")) return std::vector<std::string>{"type", std::string(token.substr(5))};
  return std::nullopt;
}

// The window pixels unlike the screen at the largest whole scale that fits
// the window, centred on black.
std::int64_t pixelsUnlike(const Picture& window, const Picture& screen) {
  const int scale = std::min(window.width / kScreenWidth, window.height / kScreenHeight);
  if (scale < 1) return static_cast<std::int64_t>(window.pixels.size());
  const int left = (window.width - scale * kScreenWidth) / 2;
  const int top = (window.height - scale * kScreenHeight) / 2;
  std::int64_t unlike = 0;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const int screenX = (x - left) / scale;
      const int screenY = (y - top) / scale;
      const bool inside = x >= left && y >= top && screenX < kScreenWidth && screenY < kScreenHeight;
      const std::uint32_t wanted = inside ? screen.pixels[screenY * kScreenWidth + screenX] : 0;
      if (window.pixels[y * window.width + x] != wanted) ++unlike;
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

class RealWindow : public ::testing::TestWithParam<WindowCase> {
 protected:
  void SetUp() override {
    display_.emplace(work_.path(), GetParam().windowManager);
    if (!display_->unavailable().empty()) GTEST_SKIP() << display_->unavailable();
    for (const std::filesystem::path& folder : {replayFolder(), windowFolder()}) {
      ASSERT_EQ(ChildProcess(Command{QZGFX_MKDEMO_BINARY, {folder.string()}}).exitStatus(kExitLimit), 0);
    }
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
    std::vector<std::string> arguments = {"--screen", pixels.string(), "--palette", palette.string()};
    for (const std::string_view key : keys) {
      if (key != kWindowOnlyKey) arguments.emplace_back(key);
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
  // goes on showing it for the settle time; false when it never does.
  bool waitUntilTheWindowShows(WindowId window, const Picture& screen, WindowSize size) {
    using Clock = std::chrono::steady_clock;
    const std::filesystem::path file = work_.path() / "window.ppm";
    const Clock::time_point deadline = Clock::now() + kPictureLimit;
    Clock::time_point rightSince = Clock::time_point::max();
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
      const std::optional<Picture> shown = capture(*display_, window, file);
      const std::int64_t unlike = shown ? pixelsUnlike(*shown, screen) : 0;
      if (!shown || shown->width != size.width || shown->height != size.height || unlike != 0) {
        rightSince = Clock::time_point::max();
        lastWrong_ = shown ? std::to_string(shown->width) + "x" + std::to_string(shown->height) + " with " +
                                 std::to_string(unlike) + " pixels unlike the screen"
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

  GameFolder work_;
  std::optional<VirtualDisplay> display_;
  std::string lastWrong_;
};

TEST_P(RealWindow, ShowsAndLeavesWhatTheReplayDoes) {
  const WindowCase& row = GetParam();
  const std::optional<Picture> startScreen = replayScreen({});
  const std::optional<Picture> endScreen = replayScreen(row.keys);
  ASSERT_TRUE(startScreen && endScreen) << "qzgfx-replay gave no screen";

  ChildProcess viewer(Command{QZGFX_BINARY,
                              {},
                              windowFolder(),
                              display_->environment({{"SDL_VIDEODRIVER", "x11"},
                                                     {"SDL_AUDIODRIVER", "disk"},
                                                     {"SDL_DISKAUDIOFILE", soundFile().string()},
                                                     {"ASAN_OPTIONS", asanOptions()}}),
                              {{1, outFile()}, {2, errFile()}}});
  ASSERT_TRUE(viewer.started());
  const std::optional<WindowId> window = fixtures::shownWindowOf(*display_, viewer.pid(), kWindowLimit);
  ASSERT_TRUE(window) << "no window shown; " << readText(errFile());
  ASSERT_TRUE(waitUntilTheWindowShows(*window, *startScreen, {960, 600}))
      << "the start screen at 3x is not shown: " << lastWrong_;
  ASSERT_TRUE(fixtures::focus(*display_, *window));

  // Where the sound file had got to as each key was pressed: what is before
  // a key's mark was played before the key.
  std::vector<std::uintmax_t> soundMarks;
  for (const std::string_view key : row.keys) {
    const auto arguments = xdotoolFor(key);
    ASSERT_TRUE(arguments) << "no key to press for " << key;
    soundMarks.push_back(sizeOf(soundFile()));
    ASSERT_TRUE(fixtures::runXdotool(*display_, *arguments)) << key;
  }
  if (row.sameScreen) {
    EXPECT_TRUE(waitUntilTheWindowShows(*window, *endScreen, row.windowSize))
        << "the window does not show the replay's screen: " << lastWrong_;
  } else {
    std::this_thread::sleep_for(kUnseenKeysTime);
  }

  if (row.cpuLimitPercent) {
    const auto startedAt = std::chrono::steady_clock::now();
    const auto before = processorTime(viewer.pid());
    std::this_thread::sleep_for(kCpuWindow);
    const auto used = processorTime(viewer.pid()) - before;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - startedAt;
    const double percent = 100 * used / elapsed;
    RecordProperty("cpu_percent", std::to_string(percent));
    std::cout << "[ CPU      ] " << row.name << ": " << percent << "% of one core over " << elapsed.count()
              << " s (limit " << kCpuLimitScale * *row.cpuLimitPercent << "%)\n";
    EXPECT_LT(percent, kCpuLimitScale * *row.cpuLimitPercent);
  }

  if (row.ending == Ending::Esc) {
    ASSERT_TRUE(fixtures::runXdotool(*display_, {"key", "Escape"}));
  } else {
    ASSERT_TRUE(fixtures::askToClose(*display_, *window)) << "the window takes no close request";
  }
  EXPECT_EQ(viewer.exitStatus(kExitLimit), 0) << readText(errFile());
  EXPECT_EQ(readText(outFile()), kTitleLines);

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
  if (row.tone) {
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

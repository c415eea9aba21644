/*
 * Runs the viewer without a window: the command line names the game files, the outputs wanted and
 * a list of keys, and HeadlessPlatform feeds those keys to runViewer and keeps the screen and the
 * sounds. runReplay settles every usage question before the viewer starts. Afterwards writeOutputs
 * takes the results from the platform, and only then is the viewer's own status considered.
 */
#include "replay.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include "common/command_line.h"
#include "common/plain_help.h"
#include "common/utf8_paths.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/key_script.h"
#include "platform/output_file.h"
#include "platform/program.h"
#include "platform/text_screen.h"
#include "screen_files.h"

namespace qzgfx {
namespace {

// The key tokens are not arguments that CLI11 reads, so the usage line names them itself.
class ReplayHelp : public PlainHelp {
 public:
  std::string make_usage(const CLI::App*, std::string) const override {
    return "Usage: qzgfx-replay [--palette FILE] [--shapes FILE] [--gumps FILE]\n"
           "                    [--fonts FILE] [--screen FILE] [--screen-palette FILE]\n"
           "                    [--text FILE] [--tones FILE] [KEY ...]\n";
  }
};

// Where each result goes; an output without a value was not asked for and is not made.
struct ReplayOutputs {
  std::optional<std::string> screen;
  std::optional<std::string> palette;
  std::optional<std::string> text;
  std::optional<std::string> tones;
};

bool writeOutput(const std::string& path, std::span<const std::uint8_t> bytes, std::ostream& errors) {
  if (writeWholeFile(pathFromUtf8(path), bytes, StreamTarget::Written)) return true;
  errors << "qzgfx-replay: cannot write " << outputName(path) << '\n';
  return false;
}

bool writeText(const std::string& path, const std::string& text, std::ostream& errors) {
  return writeOutput(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, errors);
}

// Uses &= and not &&, so one file that cannot be written does not keep the others from being
// tried; the result is true only if all of them succeeded. The screen's format is dereferenced
// unchecked, which relies on runReplay having turned away names without one.
bool writeOutputs(const ReplayOutputs& outputs, const HeadlessPlatform& platform, std::ostream& errors) {
  const Display& screen = platform.finalScreen();
  bool written = true;
  if (outputs.screen) {
    written &= writeOutput(*outputs.screen, encodeScreen(screen, *screenFileFormat(*outputs.screen)), errors);
  }
  if (outputs.palette) written &= writeOutput(*outputs.palette, screen.palette(), errors);
  if (outputs.text) written &= writeText(*outputs.text, encodeScreenText(screen), errors);
  if (outputs.tones) {
    std::string log;
    for (const std::string& sound : platform.soundLog()) log += sound + "\n";
    written &= writeText(*outputs.tones, log, errors);
  }
  return written;
}

}  // namespace

int runReplay(const std::vector<std::string>& arguments, std::ostream& errors, std::ostream& output) {
  CLI::App app(
      "Runs the viewer in the current folder on a screen in memory with the keys given, then writes what "
      "was asked for.",
      "qzgfx-replay");
  app.formatter(std::make_shared<ReplayHelp>());
  app.footer(
      "KEY: Esc, Enter, Backspace, Tab, Left, Right, Up, Down, Home, End, Delete, F1..F10, WheelUp, "
      "WheelDown (in any case), "
      "chr:N, type:TEXT, idle:N, or any single character. The exit status is the viewer's (0 when the keys "
      "ran out), 2 for an unknown key token. FILE - is standard output.\n");
  app.set_version_flag("--version", versionLine("qzgfx-replay"));
  GameFiles files;
  addGameFileOptions(app, files);
  ReplayOutputs outputs;
  // CLI11 writes into target while parsing, so outputs has to outlive the parse. When an option is
  // repeated, the last value wins.
  auto addOutput = [&app](const std::string& name, std::optional<std::string>& target, const std::string& what) {
    app.add_option(name, target, what)->option_text("FILE")->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  };
  addOutput("--screen", outputs.screen,
            "write the graphics screen as .bmp, .png or .raw (- for PNG on standard output)");
  addOutput("--screen-palette", outputs.palette, "write the screen's 768 palette bytes");
  addOutput("--text", outputs.text, "write the 25 text rows as UTF-8");
  addOutput("--tones", outputs.tones, "write one line per sound");
  // Everything from the first key token on is a key token, even what looks like an option.
  app.prefix_command();
  // A value here means the run is over already, and it becomes the exit status.
  if (const auto status = parseCommandLine(app, arguments, output, errors)) return *status;
  // Checked before the run, so a wrong ending is reported without the viewer having started.
  if (outputs.screen && !screenFileFormat(*outputs.screen)) {
    errors << "qzgfx-replay: the screen file must end in .bmp, .png or .raw, or be - for a PNG on standard output\n";
    return kUsageError;
  }

  const std::vector<std::string> remaining = app.remaining();
  // The tokens are views into remaining, which must therefore stay alive and unchanged while they
  // are used.
  const std::vector<std::string_view> tokens(remaining.begin(), remaining.end());
  KeyScriptParse parse = parseKeyScript(tokens);
  if (!parse.error.empty()) {
    errors << "qzgfx-replay: " << parse.error << '\n';
    return kUsageError;
  }

  // The script is moved into the platform, so parse.script is not to be used after this.
  HeadlessPlatform platform(std::move(parse.script));
  const int status = runViewer(platform, files);
  // The outputs are written whatever status the viewer returned, so a failed run still leaves its
  // screen to look at. A failed write decides the exit status, even over the viewer's own.
  if (!writeOutputs(outputs, platform, errors)) return kUsageError;
  // Running out of keys is the normal end of a replay, so it gives 0 whatever status the viewer
  // returned. Only a viewer that ended with keys left, by a quit key for example, passes its
  // status on.
  if (platform.keysRanOut()) return 0;
  // What the viewer's failure exit left on the screen says why.
  if (status != 0) {
    // Each line gets the program's name in front, so a message of two lines comes out as two
    // prefixed lines.
    std::istringstream lines(exitText(platform.display()));
    for (std::string line; std::getline(lines, line);) errors << "qzgfx-replay: " << line << '\n';
  }
  return status;
}

}  // namespace qzgfx

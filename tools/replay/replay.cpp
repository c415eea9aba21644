#include "replay.h"

#include <optional>
#include <string_view>

#include "platform/binary_file.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/key_script.h"
#include "screen_files.h"
#include "viewer/run.h"

namespace qzgfx {
namespace {

constexpr int kUsageError = 2;

struct ReplayOutputs {
  std::optional<std::string> screen;
  std::optional<std::string> palette;
  std::optional<std::string> text;
  std::optional<std::string> tones;
};

bool writeOutput(const std::string& path, std::span<const std::uint8_t> bytes, std::ostream& errors) {
  if (writeWholeFile(path, bytes)) return true;
  errors << "qzgfx-replay: cannot write " << path << '\n';
  return false;
}

bool writeText(const std::string& path, const std::string& text, std::ostream& errors) {
  return writeOutput(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, errors);
}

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

int runReplay(const std::vector<std::string>& arguments, std::ostream& errors) {
  ReplayOutputs outputs;
  std::size_t next = 0;
  for (; next < arguments.size(); next += 2) {
    const std::string& option = arguments[next];
    std::optional<std::string>* target = option == "--screen"    ? &outputs.screen
                                         : option == "--palette" ? &outputs.palette
                                         : option == "--text"    ? &outputs.text
                                         : option == "--tones"   ? &outputs.tones
                                                                 : nullptr;
    if (target == nullptr) break;
    if (next + 1 >= arguments.size()) {
      errors << "qzgfx-replay: " << option << " needs a file name\n";
      return kUsageError;
    }
    *target = arguments[next + 1];
  }
  if (outputs.screen && !screenFileFormat(*outputs.screen)) {
    errors << "qzgfx-replay: the screen file must end in .bmp, .png or .raw\n";
    return kUsageError;
  }

  const std::vector<std::string_view> tokens(arguments.begin() + static_cast<std::ptrdiff_t>(next), arguments.end());
  KeyScriptParse parse = parseKeyScript(tokens);
  if (!parse.error.empty()) {
    errors << "qzgfx-replay: " << parse.error << '\n';
    return kUsageError;
  }

  HeadlessPlatform platform(std::move(parse.script));
  const int status = runViewer(platform);
  if (!writeOutputs(outputs, platform, errors)) return kUsageError;
  return platform.keysRanOut() ? 0 : status;
}

}  // namespace qzgfx

#include "platform/sdl/viewer_arguments.h"

#include <CLI/CLI.hpp>

#include "platform/command_line.h"

namespace qzgfx {

std::optional<int> readViewerArguments(const std::vector<std::string>& arguments, std::ostream& output,
                                       std::ostream& errors) {
  CLI::App app(
      "Full-screen viewer for the graphics archives of QZ. Start it in the game's folder, the one that "
      "holds STATIC; it takes no arguments.",
      "qzgfx");
  app.set_version_flag("--version", versionLine("qzgfx"));
  return parseCommandLine(app, arguments, output, errors);
}

}  // namespace qzgfx

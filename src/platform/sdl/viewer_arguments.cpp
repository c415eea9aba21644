/*
 * Turns the command line into a ViewerArguments, and separately moves the process into the game's
 * folder. Flags are bound straight to fields of the result, while the folder and the scale pass
 * through locals. Those two are copied over after parsing, and only if given, so an empty optional
 * keeps its meaning of "not given".
 */
#include "platform/sdl/viewer_arguments.h"

#include <CLI/CLI.hpp>
#include <system_error>

#include "common/command_line.h"
#include "common/utf8_paths.h"
#include "platform/program.h"
#include "platform/sdl/private/window_layout.h"

namespace qzgfx {

ViewerArguments readViewerArguments(const std::vector<std::string>& arguments, std::ostream& output,
                                    std::ostream& errors) {
  CLI::App app(
      "Viewer for the graphics archives of QZ. It opens a window (Alt+Enter: full screen) on the game's "
      "folder, the one that holds STATIC: the current folder, or GAME_DIR.",
      "qzgfx");
  app.set_version_flag("--version", versionLine("qzgfx"));
  // The options are bound by reference to read, folder and scale, so these have to outlive the
  // parse, which is what fills them.
  ViewerArguments read;
  std::string folder;
  auto* folderOption = app.add_option("GAME_DIR", folder, "the game's folder (the current one if not given)");
  addGameFileOptions(app, read.files);
  app.add_flag("--choose-game", read.chooseGame,
               "without GAME_DIR, let me choose the game's folder (the one chosen last time offered first) rather "
               "than start in the current folder; the desktop's menu starts the viewer so");
  int scale = 0;
  auto* scaleOption =
      app.add_option("--scale", scale,
                     "each screen pixel N window pixels square, N from 1 to " + std::to_string(sdl::kLargestScale) +
                         " (the largest that fits if not given; not with --aspect)")
          ->option_text("N")
          ->check(CLI::Range(1, sdl::kLargestScale));
  app.add_flag("--fullscreen", read.window.fullscreen, "start full screen");
  app.add_flag("--aspect", read.window.monitorShape,
               "screen pixels 6/5 as tall as wide, as a monitor of the time showed them (5 across and 6 down, "
               "or the nearest shape that fits; not with --scale)")
      ->excludes(scaleOption);
  read.exitStatus = parseCommandLine(app, arguments, output, errors);
  // The count tells a missing option from a given one. Without --scale the local is still 0, and
  // passing that on would make firstWindowSize work out a window of 0 by 0.
  if (folderOption->count() > 0) read.gameFolder = pathFromUtf8(folder);
  if (scaleOption->count() > 0) read.window.scale = scale;
  return read;
}

bool enterGameFolder(const std::filesystem::path& folder, std::ostream& errors) {
  std::error_code error;
  // With an error_code to fill, a failure comes back here instead of as an exception.
  std::filesystem::current_path(folder, error);
  if (!error) return true;
  errors << "qzgfx: cannot start in " << utf8Name(folder) << ": " << error.message() << '\n';
  return false;
}

}  // namespace qzgfx

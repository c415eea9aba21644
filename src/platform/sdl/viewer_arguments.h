#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/game_files.h"
#include "platform/sdl/window_options.h"

namespace qzgfx {

// What qzgfx's command line asks for: `qzgfx [GAME_DIR] [--palette FILE]
// [--shapes FILE] [--gumps FILE] [--fonts FILE] [--choose-game] [--scale N]
// [--fullscreen] [--aspect]`, or --help (-h) or --version.
struct ViewerArguments {
  // The status to end with when the viewer should not start: 0 after --help
  // or --version, 2 after an argument that does not fit.
  std::optional<int> exitStatus;
  std::optional<std::filesystem::path> gameFolder;
  WindowOptions window;
  // The files to open in place of the game's own.
  GameFiles files;
  // Where no game folder is given, the user chooses one (as the desktop's
  // menu starts it), rather than the current folder being taken.
  bool chooseGame = false;
};

ViewerArguments readViewerArguments(const std::vector<std::string>& arguments, std::ostream& output,
                                    std::ostream& errors);

// Makes the game folder the current one, where the viewer finds STATIC and
// saves its files; false, with one line on errors, when it cannot.
bool enterGameFolder(const std::filesystem::path& folder, std::ostream& errors);

}  // namespace qzgfx

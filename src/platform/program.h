#pragma once

#include <filesystem>
#include <optional>

#include "common/game_files.h"
#include "platform/platform.h"

namespace CLI {
class App;
}

namespace qzgfx {

// The program each back end's main runs on its platform: the viewer, from
// start-up in the current folder to its end, opening the files given in
// place of the game's own. Returns the exit status: 0 after Esc, 1 after a
// failure exit. The core's cycle provides it, so that a back end needs
// nothing of the core but this.
int runViewer(Platform& platform, const GameFiles& files = {});

// Lets the user choose the game's folder on the platform's screen, in its
// 8x8 font, with its keys, for a desktop that offers no folder chooser of
// its own: the folders of one folder listed, those that hold the game
// marked, Enter to open a game or look inside a folder, Right to look inside
// any, Left or Backspace to go up, a letter to jump to a name, Esc to give
// up. It starts beside the folder offered (the one chosen last time; empty
// for none), which it marks, or else in the current folder. Returns the
// folder chosen, or nothing when the user gave up or closed the window.
std::optional<std::filesystem::path> chooseGameFolder(Platform& platform, const std::filesystem::path& offered);

// The options that give a program files in place of the game's own:
// --palette FILE and one for each archive by what it holds (--shapes FILE,
// --gumps FILE, --fonts FILE). Each names a file that must exist, taken
// from where the program was started, so that a program that then enters
// the game's folder still finds it. The core's archive table provides it.
void addGameFileOptions(CLI::App& app, GameFiles& files);

}  // namespace qzgfx

#pragma once

#include "common/game_files.h"

namespace CLI {
class App;
}

namespace qzgfx {

// The options that give a program files in place of the game's own:
// --palette FILE and one for each archive by what it holds (--shapes FILE,
// --gumps FILE, --fonts FILE). Each names a file that must exist, taken
// from where the program was started, so that a program that then enters
// the game's folder still finds it.
void addGameFileOptions(CLI::App& app, GameFiles& files);

}  // namespace qzgfx

#pragma once

#include "common/game_files.h"
#include "platform/platform.h"

namespace qzgfx {

// The program each back end's main runs on its platform: the viewer, from
// start-up in the current folder to its end, opening the files given in
// place of the game's own. Returns the exit status: 0 after Esc, 1 after a
// failure exit. The core's cycle provides it, so that a back end needs
// nothing of the core but this.
int runViewer(Platform& platform, const GameFiles& files = {});

}  // namespace qzgfx

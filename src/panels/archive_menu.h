#pragma once

#include "archive/game_archives.h"
#include "viewer/modal_screen.h"

namespace qzgfx {

// F: the archives by number; returns the one picked with its number key, or
// nothing for Esc or a closed window.
const GameArchive* ArchiveMenu(ModalScreen& screen);

}  // namespace qzgfx

#pragma once

#include "viewer/viewer.h"

namespace qzgfx {

// Checks for the palette, sets up the screen and goes on to open the first archive.
Step StartUp(Viewer& viewer);

// Opens the chosen archive and reads its entry table.
Step OpenArchive(Viewer& viewer);

}  // namespace qzgfx

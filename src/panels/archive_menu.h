#pragma once

#include "viewer/viewer_state.h"

namespace qzgfx {

// F: picks one of the three archives with 1, 2 or 3; Esc keeps the one open.
// The key loop opens the archive when the choice changed.
void ArchiveMenu(Viewer& viewer);

}  // namespace qzgfx

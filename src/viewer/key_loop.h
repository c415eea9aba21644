#pragma once

#include "viewer/viewer_state.h"

namespace qzgfx {

// Picks the wanted entry, or the nearest one with data in the direction of
// the last move, and reads its frame table.
Step LoadShape(Viewer& viewer);

// Waits for a key, runs its command and works out what to show next.
Step AwaitKey(Viewer& viewer);

}  // namespace qzgfx

#pragma once

#include "viewer/viewer.h"

namespace qzgfx {

// Picks the shape to show: the wanted entry, or the nearest one with data
// in the direction of the last move, at frame 0; or exactly the stored
// position of a tag step or a batch run.
Step LoadShape(Viewer& viewer);

// Waits for a key, runs its command and works out from what changed which
// step comes next.
Step AwaitKey(Viewer& viewer);

}  // namespace qzgfx

#pragma once

#include "viewer/viewer_state.h"

namespace qzgfx {

// Draws the shown frame on the view area with its status rows.
Step DrawFrame(Viewer& viewer);

// Rewrites status rows 24 and 25.
void drawStatusLine(Viewer& viewer);

}  // namespace qzgfx

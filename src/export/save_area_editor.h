#pragma once

#include "viewer/viewer_state.h"

namespace qzgfx {

// D: a flashing crosshair places the save area's top-left corner, then a
// flashing box its bottom-right one. Enter twice accepts the area and asks
// for the frame to be drawn again; Esc steps back, and from the first corner
// leaves the save area as it was.
void editSaveArea(Viewer& viewer);

}  // namespace qzgfx

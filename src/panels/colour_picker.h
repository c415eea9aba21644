#pragma once

#include "viewer/viewer_state.h"

namespace qzgfx {

// B: the 256 palette colours as a grid; the arrows pick one, Enter makes it
// the background colour, Esc leaves the background as it was.
void ColourPicker(Viewer& viewer);

}  // namespace qzgfx

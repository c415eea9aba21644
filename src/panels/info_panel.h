#pragma once

#include "viewer/viewer_state.h"

namespace qzgfx {

// I: the technical facts of the frame on the screen, until any key.
void InfoPanel(Viewer& viewer);

}  // namespace qzgfx

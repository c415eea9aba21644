#pragma once

#include "viewer/viewer_state.h"

namespace qzgfx {

// F1: the list of keys over the screen, until any key.
void HelpPanel(Viewer& viewer);

}  // namespace qzgfx

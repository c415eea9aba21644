#pragma once

#include "viewer/viewer.h"

namespace qzgfx {

// V: asks for a base name and saves every tagged image as the base name, its
// two-digit tag number and ".BMP", then shows again the image shown when V
// was pressed. Returns the next step of the viewer's cycle.
Step startBatchExport(Viewer& viewer);

// The step that follows the drawing of each tagged image in a batch run:
// writes it, then shows the next tag or ends the run.
Step BatchStep(Viewer& viewer);

}  // namespace qzgfx

#pragma once

#include "platform/platform.h"
#include "viewer/viewer.h"

namespace qzgfx {

// Runs the viewer from start-up to its end, in the current folder, and
// returns the program's exit status: 0 after Esc, 1 after a failure exit.
int runViewer(Platform& platform);

// Takes one step of the viewer's cycle and returns the next one.
Step runStep(Viewer& viewer, Step step);

}  // namespace qzgfx

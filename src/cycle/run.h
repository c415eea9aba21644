#pragma once

#include "platform/program.h"
#include "viewer/viewer.h"

namespace qzgfx {

// Takes one step of the viewer's cycle and returns the next one; runViewer
// takes them one after another until the program ends.
Step runStep(Viewer& viewer, Step step);

}  // namespace qzgfx

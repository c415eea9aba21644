#pragma once

#include "platform/platform.h"

namespace qzgfx {

// Runs the viewer from start-up to its end, in the current folder, and
// returns the program's exit status: 0 after Esc, 1 after a failure exit.
int runViewer(Platform& platform);

}  // namespace qzgfx

#pragma once

#include <initializer_list>
#include <string_view>

#include "viewer/viewer.h"

namespace qzgfx {

// The program's ways out once the screen is in graphics mode. Each switches
// to the 80x25 text screen, leaves its lines there, closes the archive and
// tells the loop how the program ends.

// Esc, or the user closing the window: the title lines, and success.
Step Quit(Viewer& viewer);

// A failure exit: the lines on a cleared text screen, and failure. A batch
// run that ends here leaves no capture file behind.
Step endWithMessage(Viewer& viewer, std::initializer_list<std::string_view> lines);

}  // namespace qzgfx

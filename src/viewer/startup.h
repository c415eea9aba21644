#pragma once

#include <initializer_list>
#include <string_view>

#include "viewer/viewer_state.h"

namespace qzgfx {

// Checks for the palette, sets up the screen and goes on to open the first archive.
Step StartUp(Viewer& viewer);

// Opens the chosen archive and reads its entry table.
Step OpenArchive(Viewer& viewer);

// Esc: the title lines on the text screen, and the end of the program.
Step Quit(Viewer& viewer);

// A failure exit: the lines on a cleared text screen, and the end of the program.
Step endWithMessage(Viewer& viewer, std::initializer_list<std::string_view> lines);

}  // namespace qzgfx

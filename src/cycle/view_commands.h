#pragma once

#include "viewer/viewer.h"

namespace qzgfx {

// The keys' commands that change what is shown and how. Each changes the
// state and leaves it to the key loop to see what changed and draw it.

// Left, Right, Home, End: frames of the shape; past either end the key loop
// moves on to the neighbouring entry.
void previousFrame(Viewer& viewer);
void nextFrame(Viewer& viewer);
void firstFrame(Viewer& viewer);
void lastFrame(Viewer& viewer);

// [ and ]: the previous or next entry, round the archive.
void previousType(Viewer& viewer);
void nextType(Viewer& viewer);

// F2 and F3: an entry or frame by the number typed on the status row.
void goToType(Viewer& viewer);
void goToFrame(Viewer& viewer);

// C and A: the origin lines and the save area's outline on or off.
void toggleCentreLines(Viewer& viewer);
void toggleSaveAreaBox(Viewer& viewer);

// B: the background colour from the colour picker.
void pickBackground(Viewer& viewer);

// I: the information panel about the frame on the screen.
void showFrameFacts(Viewer& viewer);

// F: another archive from the archive menu.
void chooseArchive(Viewer& viewer);

}  // namespace qzgfx

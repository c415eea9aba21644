#pragma once

#include <string_view>

#include "viewer/viewer.h"

namespace qzgfx {

// The view area's interior, inside the outline drawn once at start-up.
inline constexpr int kViewLeft = 1;
inline constexpr int kViewTop = 1;
inline constexpr int kViewRight = 318;
inline constexpr int kViewBottom = 181;

// The two text rows under the view area.
inline constexpr int kStatusRow = 24;
inline constexpr int kSecondStatusRow = 25;

// Writes text over a whole status row from column 1, cut or padded with
// blanks to its 40 cells and never with a line break, so that nothing of an
// earlier text stays and the screen never scrolls.
void writeStatusRow(Display& display, int row, std::string_view text);

// Draws the shown frame on the view area with its status rows; a batch run
// keeps its own text on them and goes on to write the image.
Step DrawFrame(Viewer& viewer);

// Rewrites status rows 24 and 25.
void drawStatusLine(Viewer& viewer);

// Tells the user that something could not be done: the bell, and the text
// on status row 24 in the colour of emphasis, until the next key.
void showFailure(Viewer& viewer, std::string_view text);

// The outline of the view area and the black strip under it, as start-up
// leaves them.
void drawViewOutline(Display& display);

}  // namespace qzgfx

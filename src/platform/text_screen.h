#pragma once

#include <string>

#include "platform/display.h"

namespace qzgfx {

// One row of a text screen (the one the program was started on, or the 80x25
// screen of the exits) as UTF-8, all 80 cells.
std::string textScreenRow(const Display& display, int row);

// A row as the terminal shows it: without its trailing blanks.
std::string withoutTrailingBlanks(std::string text);

// What the program leaves on the text screen when it ends, as lines for the
// terminal: every row up to the last one that holds anything. Nothing while
// the screen is still in graphics mode.
std::string exitText(const Display& display);

}  // namespace qzgfx

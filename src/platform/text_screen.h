#pragma once

#include <string>

#include "platform/display.h"

namespace qzgfx {

// One row of a text screen (the one the program was started on, or the 80x25
// screen of the exits) as UTF-8, all 80 cells.
std::string textScreenRow(const Display& display, int row);

// A row as the terminal shows it: without its trailing blanks.
std::string withoutTrailingBlanks(std::string text);

// The text screen as the exits leave it for the user to read: its rows up
// to the last one that holds anything, each without its trailing blanks and
// ended by a line feed.
std::string textScreenLines(const Display& display);

}  // namespace qzgfx

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/display.h"

namespace qzgfx {

// The character a graphics-screen cell shows, read back from its pixels: the
// glyph drawn in any one colour on colour 0 (the lowest code where glyphs look
// alike), a blank for a cell all of colour 0, and nothing for a cell that
// shows no glyph. This is what a user reads off the screen, also after a
// panel has put pixels back.
std::optional<std::uint8_t> readGraphicsCell(const Display& display, int row, int column);

// One text row as UTF-8: 40 cells on the graphics screen, 80 on a text
// screen, blanks included; U+FFFD for a cell that shows no glyph.
std::string screenTextRow(const Display& display, int row);

// The same row without its trailing blanks.
std::string trimmedScreenTextRow(const Display& display, int row);

}  // namespace qzgfx

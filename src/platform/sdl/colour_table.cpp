/*
 * Widens the whole palette first, then maps each colour to a pixel value of the given format,
 * stored under its palette index.
 */
#include "platform/sdl/private/colour_table.h"

namespace qzgfx::sdl {

ColourTable colourTable(const Palette& palette, const SDL_PixelFormat& format) {
  ColourTable table{};
  const auto colours = widenedPalette(palette);
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    const RgbColour& colour = colours[entry];
    table[entry] = SDL_MapRGB(&format, colour.red, colour.green, colour.blue);
  }
  return table;
}

}  // namespace qzgfx::sdl

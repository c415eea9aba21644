#include "platform/sdl/private/colour_table.h"

namespace qzgfx::sdl {

ColourTable colourTable(const Palette& palette) {
  ColourTable table{};
  const auto colours = widenedPalette(palette);
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    const RgbColour& colour = colours[entry];
    table[entry] = 0xFF000000u | static_cast<std::uint32_t>(colour.red) << 16 |
                   static_cast<std::uint32_t>(colour.green) << 8 | colour.blue;
  }
  return table;
}

}  // namespace qzgfx::sdl

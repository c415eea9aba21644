#include "platform/sdl/private/colour_table.h"

namespace qzgfx::sdl {

ColourTable colourTable(const Palette& palette) {
  ColourTable table{};
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    const std::uint32_t red = widenComponent(palette[3 * entry]);
    const std::uint32_t green = widenComponent(palette[3 * entry + 1]);
    const std::uint32_t blue = widenComponent(palette[3 * entry + 2]);
    table[entry] = 0xFF000000u | red << 16 | green << 8 | blue;
  }
  return table;
}

}  // namespace qzgfx::sdl

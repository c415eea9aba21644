/*
 * Widens a whole 6-bit palette to 8-bit colours, three bytes to an entry: entry 2 comes from bytes
 * 6, 7 and 8.
 */
#include "platform/palette.h"

namespace qzgfx {

std::array<RgbColour, kPaletteEntries> widenedPalette(const Palette& palette) {
  std::array<RgbColour, kPaletteEntries> colours{};
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    colours[entry] = {widenComponent(palette[3 * entry]), widenComponent(palette[3 * entry + 1]),
                      widenComponent(palette[3 * entry + 2])};
  }
  return colours;
}

}  // namespace qzgfx

/*
 * Builds everything that precedes the pixels of an 8-bit BMP: the two headers and the colour
 * table, with sizes that count padded rows.
 */
#include "export/bmp_format.h"

#include "platform/little_endian.h"

namespace qzgfx {
namespace {

constexpr int kInfoHeaderBytes = 40;

}  // namespace

// Rows must fill whole groups of four bytes: width 5 needs 3 more, width 8 none.
int bmpRowPadding(int width) {
  const int rest = width % 4;
  return rest > 0 ? 4 - rest : 0;
}

std::vector<std::uint8_t> bmpHeaderAndColourTable(int width, int height, const Palette& palette) {
  std::vector<std::uint8_t> out(kBmpPixelDataOffset, 0);
  out[0] = 'B';
  out[1] = 'M';
  putUInt32(out, 2, static_cast<std::uint32_t>((width + bmpRowPadding(width)) * height + kBmpPixelDataOffset));
  putUInt32(out, 10, kBmpPixelDataOffset);
  putUInt32(out, 14, kInfoHeaderBytes);
  putUInt32(out, 18, static_cast<std::uint32_t>(width));
  putUInt32(out, 22, static_cast<std::uint32_t>(height));
  putUInt16(out, 26, 1);
  putUInt16(out, 28, 8);
  const auto colours = widenedPalette(palette);
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    // The table follows 14 + 40 header bytes. The fourth byte of an entry keeps its initial zero.
    const std::size_t at = 54 + 4 * entry;
    out[at] = colours[entry].blue;
    out[at + 1] = colours[entry].green;
    out[at + 2] = colours[entry].red;
  }
  return out;
}

}  // namespace qzgfx

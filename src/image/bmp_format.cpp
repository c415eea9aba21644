/*
 * Works out the row padding and file size of an 8-bit BMP and fills in the bytes ahead of its
 * pixels at their fixed offsets; fields not written keep the array's zeros.
 */
#include "image/bmp_format.h"

#include "platform/little_endian.h"

namespace qzgfx {
namespace {

constexpr int kInfoHeaderBytes = 40;
constexpr int kColourTableOffset = 54;

}  // namespace

BmpHeader makeBmpHeader(int width, int height, const Palette& palette) {
  BmpHeader header;
  header.width = width;
  header.height = height;
  // A width of 318 leaves 2 over and gets 2 bytes of padding; 320 gets none.
  const int rest = width % 4;
  header.padding = static_cast<std::int16_t>(rest > 0 ? 4 - rest : 0);
  header.fileSize = (width + header.padding) * height + kBmpPixelDataOffset;

  auto& out = header.leadingBytes;
  out[0] = 'B';
  out[1] = 'M';
  putUInt32(out, 2, static_cast<std::uint32_t>(header.fileSize));
  putUInt32(out, 10, kBmpPixelDataOffset);
  putUInt32(out, 14, kInfoHeaderBytes);
  putUInt32(out, 18, static_cast<std::uint32_t>(width));
  // A positive height tells readers that the rows come bottom-up.
  putUInt32(out, 22, static_cast<std::uint32_t>(height));
  putUInt16(out, 26, 1);
  putUInt16(out, 28, 8);
  const auto colours = widenedPalette(palette);
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    const std::size_t at = kColourTableOffset + 4 * entry;
    // Blue comes first in the table, and the fourth byte stays zero.
    out[at] = colours[entry].blue;
    out[at + 1] = colours[entry].green;
    out[at + 2] = colours[entry].red;
  }
  return header;
}

}  // namespace qzgfx

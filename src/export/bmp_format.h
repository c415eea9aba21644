#pragma once

#include <cstdint>
#include <vector>

#include "platform/display.h"

namespace qzgfx {

// An uncompressed 8-bit BMP: a 14-byte file header, a 40-byte information
// header and a 256-entry colour table, then the pixel rows bottom-up, each
// padded with zeros to a multiple of 4 bytes.
inline constexpr int kBmpPixelDataOffset = 1078;

int bmpRowPadding(int width);

// The 1078 bytes in front of the pixel rows of a width x height image in the
// colours of palette.
std::vector<std::uint8_t> bmpHeaderAndColourTable(int width, int height, const Palette& palette);

}  // namespace qzgfx

#pragma once

#include <array>
#include <cstdint>

#include "platform/palette.h"

namespace qzgfx {

// An uncompressed 8-bit BMP: a 14-byte file header, a 40-byte information
// header and a 256-entry colour table, then the pixel rows bottom-up, each
// padded with zeros to a multiple of 4 bytes.
inline constexpr int kBmpPixelDataOffset = 1078;

// What every file of one size and palette shares: its figures and the bytes
// in front of its pixel rows.
struct BmpHeader {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int16_t padding = 0;
  std::int32_t fileSize = 0;
  std::array<std::uint8_t, kBmpPixelDataOffset> leadingBytes{};
};

BmpHeader makeBmpHeader(int width, int height, const Palette& palette);

}  // namespace qzgfx

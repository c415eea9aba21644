#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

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

// The widest row a BMP of the screen holds: its pixels and its padding.
inline constexpr int kLongestBmpRowBytes = 320 + 3;

// Writes the pixel rows in the file's order, the bottom row first, each
// padded: rowAt(y) gives row y (0 at the top) of width palette indices,
// or an empty span where it cannot, which ends the writing with false.
// write takes the bytes of each row in turn. Rows may be at most as wide
// as the screen.
template <typename RowAt, typename Write>
bool writeBmpRows(const BmpHeader& header, RowAt rowAt, Write write) {
  std::array<std::uint8_t, kLongestBmpRowBytes> row{};
  const int rowBytes = header.width + header.padding;
  if (rowBytes > kLongestBmpRowBytes) return false;
  for (int y = header.height - 1; y >= 0; --y) {
    const std::span<const std::uint8_t> pixels = rowAt(y);
    if (static_cast<int>(pixels.size()) != header.width) return false;
    std::copy(pixels.begin(), pixels.end(), row.begin());
    write(std::span<const std::uint8_t>(row).first(static_cast<std::size_t>(rowBytes)));
  }
  return true;
}

}  // namespace qzgfx

#pragma once

#include <array>
#include <cstdint>

namespace qzgfx {

inline constexpr int kPaletteEntries = 256;
inline constexpr int kPaletteBytes = 3 * kPaletteEntries;

// The display's palette as the VGA holds it: red, green and blue of 6 bits
// each, entry 0 first.
using Palette = std::array<std::uint8_t, kPaletteBytes>;

// A 6-bit palette component widened to 8 bits, to the nearest value.
constexpr std::uint8_t widenComponent(std::uint8_t component) {
  return static_cast<std::uint8_t>(((component & 0x3F) * 255 + 31) / 63);
}

struct RgbColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  constexpr bool operator==(const RgbColour&) const = default;
};

// The palette in the 8-bit colours of the outside world (windows, BMP and PNG files).
std::array<RgbColour, kPaletteEntries> widenedPalette(const Palette& palette);

}  // namespace qzgfx

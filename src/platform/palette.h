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

// The 6-bit component that widens to the 8-bit value, or to the nearest
// value where none does (the lower of two as near).
constexpr std::uint8_t narrowComponent(std::uint8_t value) {
  std::uint8_t nearest = 0;
  for (int component = 1; component <= 0x3F; ++component) {
    const int distance = widenComponent(static_cast<std::uint8_t>(component)) - value;
    const int nearestDistance = widenComponent(nearest) - value;
    if (distance * distance < nearestDistance * nearestDistance) nearest = static_cast<std::uint8_t>(component);
  }
  return nearest;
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

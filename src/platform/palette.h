#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// The game's palette file: four bytes that are not read, then the palette.
inline constexpr std::string_view kPaletteGameName = "STATIC\\QZPAL.PAL";

// The bytes of a whole palette file.
inline constexpr int kPaletteFileBytes = 4 + kPaletteBytes;

// Reads a palette file. A file that cannot be read, or one shorter than a
// palette, gives nothing, and what is wrong in problem ("cannot be read").
std::optional<Palette> readPaletteFile(const std::filesystem::path& path, std::string& problem);

// The palette in the 8-bit colours of the outside world (windows, BMP and PNG files).
std::array<RgbColour, kPaletteEntries> widenedPalette(const Palette& palette);

}  // namespace qzgfx

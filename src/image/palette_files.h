#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/palette.h"

namespace qzgfx {

// The palette formats of the editors and of palette sites: GIMP's .gpl
// (version 2), JASC-PAL (.pal), Adobe's colour table (.act), one rrggbb a
// line (.hex), and a swatch PNG of cells with their indices.
enum class PaletteFormat { Gpl = 0, Jasc = 1, Act = 2, Hex = 3, Png = 4 };

inline constexpr std::array<std::string_view, 5> kPaletteFormatNames = {"gpl", "jasc", "act", "hex", "png"};

using PaletteColours = std::array<RgbColour, kPaletteEntries>;

std::optional<PaletteFormat> paletteFormatNamed(std::string_view name);
// The format a file's extension names, in either letter case: .gpl, .pal
// (JASC), .act, .hex, .png.
std::optional<PaletteFormat> paletteFormatOf(const std::filesystem::path& path);

struct PaletteFileDetails {
  // The name a .gpl gives the palette.
  std::string name;
  // The entry an .act marks transparent, which it then follows with the count.
  std::optional<int> transparentIndex;
};

// The file of a palette of 256 colours in a format.
std::vector<std::uint8_t> encodePalette(PaletteFormat format, const PaletteColours& colours,
                                        const PaletteFileDetails& details);

// The 256 colours a file of a format holds; nothing, and why in problem, for
// a file that is not of the format, is damaged, or holds another number of
// colours. A PNG gives its swatch's cells where it is a swatch, else the
// palette of an indexed picture.
std::optional<PaletteColours> decodePalette(PaletteFormat format, std::span<const std::uint8_t> file,
                                            std::string& problem);

}  // namespace qzgfx

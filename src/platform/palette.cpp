#include "platform/palette.h"

#include "platform/binary_file.h"

namespace qzgfx {
namespace {

constexpr FilePosition kPaletteDataPosition = 5;

}  // namespace

std::optional<Palette> readPaletteFile(const std::filesystem::path& path, std::string& problem) {
  InputFile file;
  if (!file.open(path)) {
    problem = "cannot be read";
    return std::nullopt;
  }
  if (file.length() < kPaletteFileBytes) {
    problem =
        "is too short: " + std::to_string(file.length()) + " of its " + std::to_string(kPaletteFileBytes) + " bytes";
    return std::nullopt;
  }
  Palette palette{};
  file.seek(kPaletteDataPosition);
  file.read(palette);
  return palette;
}

std::array<RgbColour, kPaletteEntries> widenedPalette(const Palette& palette) {
  std::array<RgbColour, kPaletteEntries> colours{};
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    colours[entry] = {widenComponent(palette[3 * entry]), widenComponent(palette[3 * entry + 1]),
                      widenComponent(palette[3 * entry + 2])};
  }
  return colours;
}

}  // namespace qzgfx

#include "platform/palette.h"

#include "platform/binary_file.h"

namespace qzgfx {
namespace {

constexpr FilePosition kPaletteDataPosition = 5;

}  // namespace

Palette readPaletteFile(const std::filesystem::path& path) {
  Palette palette{};
  InputFile file;
  if (file.open(path)) {
    file.seek(kPaletteDataPosition);
    file.read(palette);
  }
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

/*
 * Opens a palette file and checks its length before reading, setting problem only when it returns
 * nothing.
 */
#include "archive/palette_file.h"

#include "platform/input_file.h"

namespace qzgfx {
namespace {

// Positions count from 1, so offset 4 is position 5.
constexpr auto kPaletteDataPosition = static_cast<FilePosition>(kPaletteDataOffset + 1);

}  // namespace

std::optional<Palette> readPaletteFile(const std::filesystem::path& path, std::string& problem) {
  InputFile file;
  if (!file.open(path)) {
    problem = "cannot be read";
    return std::nullopt;
  }
  // Longer files pass, and their extra bytes are ignored.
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

}  // namespace qzgfx

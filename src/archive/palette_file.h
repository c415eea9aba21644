#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/palette.h"

namespace qzgfx {

// The game's palette file (common/game_files.h names it): four bytes that
// are not read, then the palette.
inline constexpr int kPaletteDataOffset = 4;

// The bytes of a whole palette file.
inline constexpr int kPaletteFileBytes = kPaletteDataOffset + kPaletteBytes;

// Reads a palette file. A file that cannot be read, or one shorter than a
// palette, gives nothing, and what is wrong in problem ("cannot be read").
std::optional<Palette> readPaletteFile(const std::filesystem::path& path, std::string& problem);

}  // namespace qzgfx

#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/palette.h"

namespace qzgfx {

// The archives that --archive names: "shapes", "gumps", "fonts", or "all"
// for the three, by their names in the game's folder ("QZSHAPES").
std::vector<std::string> archivesNamed(std::string_view choice);

// The game's archive or palette file below its folder; says so on errors
// when it is not there.
std::optional<std::filesystem::path> findArchive(const std::filesystem::path& gameFolder, std::string_view archiveName,
                                                 std::ostream& errors);
std::optional<Palette> findPalette(const std::filesystem::path& gameFolder, std::ostream& errors);

}  // namespace qzgfx

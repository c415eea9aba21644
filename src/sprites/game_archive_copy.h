#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

namespace qzgfx::sprites {

// Whether a file names one of the game's own archives: a file that stands
// under an archive's name (QZSHAPES.FLX, in any letter case) in a STATIC
// folder.
bool isGameArchive(const std::filesystem::path& path);

// Where the game's archive is kept before anything is written over it for
// the first time: beside it, with ".orig" added (STATIC/QZSHAPES.FLX.orig).
std::filesystem::path keptArchiveName(const std::filesystem::path& archive);

// Keeps a copy of the game's archive under keptArchiveName, unless one is
// kept there already, which stays: the archive as the game had it. Returns
// the copy's name, or nothing, saying why on errors, where it cannot be made.
std::optional<std::filesystem::path> keepGameArchive(const std::filesystem::path& archive, bool& keptBefore,
                                                     std::ostream& errors);

}  // namespace qzgfx::sprites

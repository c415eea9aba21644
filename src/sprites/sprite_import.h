#pragma once

#include <filesystem>
#include <ostream>

#include "sprites/progress.h"

namespace qzgfx::sprites {

// Builds an archive from a manifest that an export wrote and the PNGs it
// names, edited or not: each picture's indices (or, for a PNG of colours,
// the game palette's entries of them) become a frame's rows, its transparent
// pixels the rows' gaps, and the manifest gives the offsets and compression.
// Everything is read and checked before the archive is written, through a
// temporary file. Returns the exit status: 0, or 1 after a failure, which
// leaves no file.
int importSprites(const std::filesystem::path& manifestPath, const std::filesystem::path& output, Progress& progress,
                  std::ostream& errors);

}  // namespace qzgfx::sprites

#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

#include "sprites/progress.h"

namespace qzgfx::sprites {

struct ImportRequest {
  std::filesystem::path manifest;
  std::filesystem::path output;
  // Whether the pictures may lie outside the manifest's folder, as absolute
  // paths, paths that climb out of it or links that lead out.
  bool picturesAnywhere = false;
  // The archive whose entries outside the export's range the new one keeps
  // byte for byte; an export of some entries alone is imported only onto one.
  std::optional<std::filesystem::path> onto;
  // Whether the game's own archive may be replaced (a copy of it is kept).
  bool force = false;
  // Whether a colour the palette lacks takes the nearest palette colour.
  bool nearest = false;
};

// Builds an archive from a manifest that an export wrote and the PNGs it
// names, edited or not: each picture's indices (or, for a PNG of colours,
// the game palette's entries of them) become a frame's rows, its transparent
// pixels the rows' gaps, and the manifest gives the offsets and compression;
// a picture of another size than the manifest's gives the frame its size.
// The pictures are read from the manifest's folder and the folders below it
// unless they may lie anywhere.
// Everything is read and checked before the archive is written, through a
// temporary file. Returns the exit status: 0, or 1 after a failure, which
// leaves no file.
int importSprites(const ImportRequest& request, Progress& progress, std::ostream& errors);

}  // namespace qzgfx::sprites

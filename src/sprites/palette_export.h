#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

#include "image/palette_files.h"
#include "sprites/progress.h"

namespace qzgfx::sprites {

struct PaletteRequest {
  std::filesystem::path gameFolder;  // empty for the current folder
  PaletteFormat format = PaletteFormat::Gpl;
  // The entry an .act marks transparent.
  std::optional<int> transparentIndex;
  std::filesystem::path output;  // "-" for standard output
};

// Writes the game palette in an editor's format, each 6-bit component
// widened to 8 bits as the exported pictures show it. Returns the exit
// status: 0, or 1 after a failure, which writes nothing.
int writePalette(const PaletteRequest& request, Progress& progress, std::ostream& errors);

struct PaletteIntoRequest {
  std::filesystem::path gameFolder;  // empty for the current folder
  // The palette an editor saved, and its format.
  std::filesystem::path edited;
  PaletteFormat format = PaletteFormat::Gpl;
  // The palette file to write, in the game's format.
  std::filesystem::path paletteFile;
  // Whether a file at that name may be replaced.
  bool force = false;
};

// Writes the game's palette file with the colours of an edited palette:
// the game palette's file with only its components changed, each 8-bit
// value made the 6-bit component that widens to it again, or, where none
// does, the nearest, which errors names index by index. A palette of
// another number of colours, a damaged file or a missing one, or a palette
// file already at the name (unless forced), writes nothing. Returns the
// exit status: 0, or 1 after a failure.
int writePaletteInto(const PaletteIntoRequest& request, Progress& progress, std::ostream& errors);

}  // namespace qzgfx::sprites

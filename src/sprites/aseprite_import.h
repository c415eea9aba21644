#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/palette.h"
#include "sprites/sprite_manifest.h"

namespace qzgfx::sprites {

// The shape record of an entry that its manifest gives as an Aseprite file
// (entry.aseprite, relative to folder): each frame of the file a frame of
// the shape, its picture what the editor shows of its visible layers and
// its offsets from where it stands from the origin, the pivot of the slice
// named "origin" (or of the one slice with a pivot); the manifest's frame
// of the same number, where there is one, gives its compression, and its
// size where the picture has the size the export gave it. The colours go
// to the game palette's indices as a PNG's do. Layers that blend, or are
// not wholly opaque, tilemaps, cels in another order (a z-index) and cels
// reaching outside the canvas are refused, with the reason on errors after
// where (the manifest's name), and so is anything else not read as the
// editor shows it.
std::optional<std::vector<std::uint8_t>> asepriteShape(const std::filesystem::path& folder, const ManifestEntry& entry,
                                                       const Palette& palette, const std::string& where,
                                                       std::ostream& errors);

}  // namespace qzgfx::sprites

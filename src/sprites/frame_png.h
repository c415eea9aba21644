#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "image/png_files.h"
#include "sprites/nearest_colours.h"
#include "sprites/sprite_manifest.h"

namespace qzgfx::sprites {

// The chunk of an RGBA picture that carries each pixel's palette index, for
// a palette that holds a colour more than once: a zlib stream of one byte a
// pixel, row by row. Editors drop it when they change the pixels.
inline constexpr PngChunkName kIndexChunk = {'q', 'z', 'I', 'X'};

struct FramePng {
  std::vector<std::uint8_t> file;
  PictureFormat format = PictureFormat::Indexed;
};

// A frame's picture as a PNG of its size in the game palette: palette
// indices, with an index the picture does not use marked transparent for
// its gaps; or, where it uses every index and has gaps, RGBA with the
// indices in the index chunk.
FramePng framePng(const FrameImage& picture, const Palette& palette);

// The frame picture a PNG holds, fully transparent pixels being gaps: its
// palette indices where they show the game's colours (an export's, or the
// index chunk of one that was not edited since), or else the game palette's
// entry of each colour. Where the palette holds a colour at several entries
// the lowest is taken, and a line about that colour is added to choices. A
// colour the palette lacks takes its entry from nearest where one is given,
// and is refused otherwise. On failure says why in problem.
std::optional<FrameImage> framePicture(const PngImage& png, const Palette& palette, std::string& problem,
                                       std::vector<std::string>& choices, NearestColours* nearest = nullptr);

// The frame picture of pixels of 8-bit RGBA that an editor shows, the
// wholly transparent ones gaps, the same way: the given palette indices
// where every pixel shows the game's colour of its index, or else the game
// palette's entry of each colour, or nearest's for one it lacks.
std::optional<FrameImage> pictureOfColours(int width, int height, std::span<const std::uint8_t> rgba,
                                           const std::vector<std::uint8_t>* indices, const Palette& palette,
                                           std::string& problem, std::vector<std::string>& choices,
                                           NearestColours* nearest = nullptr);

}  // namespace qzgfx::sprites

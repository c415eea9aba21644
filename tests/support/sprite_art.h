#pragma once

#include <cstdint>
#include <vector>

#include "archive/archive_writer.h"

namespace qzgfx::fixtures {

// A picture drawn as game sprites are: rows of runs of 1 to 8 pixels of one
// colour, shades of a few colour ramps that change slowly across the
// picture, and about a fifth of the pixels left as gaps.
FrameImage spriteLikeImage(int width, int height, std::uint32_t seed);

// The shapes of an archive of a real game's size: shapeCount shapes of 4 to
// 12 RLE frames whose sides are 20 to 100 pixels, with an empty entry after
// every 40th shape, as in the game's own tables.
std::vector<EncodedEntry> gameSizedShapes(int shapeCount, std::uint32_t seed);

}  // namespace qzgfx::fixtures

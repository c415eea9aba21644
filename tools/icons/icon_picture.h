#pragma once

#include <cstdint>
#include <vector>

#include "archive/archive_writer.h"
#include "platform/palette.h"

namespace qzgfx {

// A square picture in 8-bit RGBA, row by row from the top.
struct IconPicture {
  int side = 0;
  std::vector<std::uint8_t> rgba;
};

// A frame's picture as a square icon in the game's colours, centred and clear
// around it. A frame that fits is shown at the largest whole scale that
// fits, so its pixels stay sharp. A larger one is shrunk to fit, keeping its
// shape: each icon pixel takes the palette colour nearest to the average of
// the frame pixels it covers, and stays clear where fewer than half of them
// are drawn.
IconPicture iconPicture(const FrameImage& frame, const Palette& palette, int side);

}  // namespace qzgfx

#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/palette.h"
#include "sprites/frame_capture.h"

namespace qzgfx::sprites {

// A changed frame as one PNG: its old picture, its new one and where they
// differ, side by side, each over the frame's own columns from its top-left
// corner and as large as the two together, the gaps on a checkerboard. The
// difference shows the pixels that changed in magenta and the others dimmed.
// A frame added or removed has no picture on one side.
std::vector<std::uint8_t> differencePng(const FramePicture* old, const FramePicture* now,
                                        const std::array<RgbColour, kPaletteEntries>& colours);

}  // namespace qzgfx::sprites

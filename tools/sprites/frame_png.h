#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "image/png_files.h"
#include "sprite_manifest.h"

namespace qzgfx {

struct FramePng {
  std::vector<std::uint8_t> file;
  PictureFormat format = PictureFormat::Indexed;
};

// A frame's picture as a PNG of width x height in the game palette: palette
// indices, with an index the frame does not use marked transparent for its
// gaps; or RGBA when the frame uses every index and has gaps. The rows from
// picture.height down to height are gaps.
FramePng framePng(const FrameImage& picture, int height, const Palette& palette);

// The frame picture a PNG holds: its palette indices, which must show the
// game's colours, or, for any other kind of PNG, the game palette's entries
// of its colours (the lowest where the palette holds a colour twice); fully
// transparent pixels are gaps. On failure says why in problem.
std::optional<FrameImage> framePicture(const PngImage& png, const Palette& palette, std::string& problem);

}  // namespace qzgfx

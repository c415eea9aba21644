#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/shape_frames.h"
#include "sprites/frame_capture.h"

namespace qzgfx::sprites {

// The record an import stores for a frame that draws its picture exactly,
// or draws nothing where it has none: a row for each of the frame's rows,
// those below the picture drawing nothing, and rows of the same bytes
// stored once. Where a frame of more than 200 rows cannot hold an offset
// for each in its 64 KiB, the record holds only the 200 the viewer draws,
// and note says so. Nothing, with the reason in problem, for a record that
// would not fit or a picture that no rows can draw.
std::optional<std::vector<std::uint8_t>> storedFrameRecord(const FrameHeader& fields, const FramePicture* picture,
                                                           std::string& problem, std::string& note);

}  // namespace qzgfx::sprites

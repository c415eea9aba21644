#pragma once

#include <cstdint>

#include "archive/shape_frames.h"
#include "platform/binary_file.h"
#include "platform/display.h"

namespace qzgfx {

// Draws the rows of the shown frame straight onto the screen as it reads them
// from the archive, with the frame's column 0, row 0 at (frameLeft, frameTop).
// Gaps stay as they were. Decoding stops where the file ends, keeping what it
// drew, so no bytes can keep it going for ever.
void decodeFrame(InputFile& archive, const FrameHeader& header, const RowStartTable& rows, int frameLeft, int frameTop,
                 Display& display);

}  // namespace qzgfx

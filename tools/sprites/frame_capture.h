#pragma once

#include "archive/archive_writer.h"
#include "archive/shape_frames.h"
#include "platform/binary_file.h"

namespace qzgfx {

// What the viewer's decoder draws inside a frame's own rectangle, of any
// size, as a picture: the colour of each pixel it draws, and
// FrameImage::kTransparent where it leaves the pixel alone. Pixels that a
// row draws outside the rectangle are not part of the picture. The picture
// is as wide as the frame and holds its first drawnRows(header, rows) rows;
// the decoder draws nothing in the rows below them.
FrameImage captureFrame(InputFile& archive, const FrameHeader& header, const RowStartTable& rows);

int drawnRows(const FrameHeader& header, const RowStartTable& rows);

}  // namespace qzgfx

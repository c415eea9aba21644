/*
 * Runs the decoder on one frame at position 0, 0 of a canvas cut to the frame's size and returns
 * what it drew.
 */
#include "frame_capture.h"

#include <algorithm>

#include "archive/frame_canvas.h"
#include "archive/frame_decoder.h"

namespace qzgfx {

int drawnRows(const FrameHeader& header, const RowStartTable& rows) {
  // A negative height gives 0 rows; one of 300 with a row table of 200 gives 200.
  return std::clamp<int>(header.height, 0, rows.rowCount);
}

FrameImage captureFrame(InputFile& archive, const FrameHeader& header, const RowStartTable& rows) {
  FrameCanvas canvas(header.width, drawnRows(header, rows));
  decodeFrame(archive, header, rows, 0, 0, canvas);
  return canvas.picture();
}

}  // namespace qzgfx

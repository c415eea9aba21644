#pragma once

#include <cstdint>

#include "archive/frame_canvas.h"
#include "archive/shape_frames.h"
#include "platform/display.h"
#include "platform/input_file.h"

namespace qzgfx {

// Draws the rows of the shown frame straight onto the screen, or onto a
// frame's canvas, as it reads them from the archive, with the frame's column
// 0, row 0 at (frameLeft, frameTop). Gaps stay as they were and pixels off
// the screen or the canvas are dropped. Each row's bytes are read in place
// from the archive's buffer and each run goes on the screen whole.
//
// However the file is damaged, a draw reads a bounded number of bytes:
// - Rows are read only from inside the frame's own record (rows.recordEnd),
//   which its 16-bit size keeps under 64 KiB. A row that runs to the end of
//   the record, or of the file, ends the drawing there, keeping what it drew.
//   So a draw reads at most 200 rows of 65,535 bytes, whatever the file's size.
// - A row ends after 256 groups in a row (a run byte, its data and a skip)
//   that leave the column where it is. Such groups can only repaint the two
//   pixels beside the column, which no frame needs to do twice, while a
//   stretch of zeros is made of them: a row of zeros reads 513 bytes.
// Well-formed frames reach neither bound, and draw as the row data says.
// Rows below the screen or the canvas are not read: no later row could show
// either. (The row offsets are kept for 200 rows, so no frame draws more.)
void decodeFrame(InputFile& archive, const FrameHeader& header, const RowStartTable& rows, int frameLeft, int frameTop,
                 Display& display);
void decodeFrame(InputFile& archive, const FrameHeader& header, const RowStartTable& rows, int frameLeft, int frameTop,
                 FrameCanvas& canvas);

}  // namespace qzgfx

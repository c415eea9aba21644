#pragma once

#include <array>
#include <cstdint>

#include "archive/archive_writer.h"
#include "archive/shape_frames.h"
#include "platform/binary_file.h"
#include "platform/display.h"

namespace qzgfx {

// Captures what the viewer's decoder draws inside a frame's own rectangle,
// of any size, as a picture: the colour of each pixel it draws, and
// FrameImage::kTransparent where it leaves the pixel alone. Pixels that a
// row draws outside the rectangle are not part of the picture.
class FrameCapture {
 public:
  FrameCapture();

  // The picture is as wide as the frame and holds its first drawnRows(header,
  // rows) rows; the decoder draws nothing in the rows below them.
  FrameImage capture(InputFile& archive, const FrameHeader& header, const RowStartTable& rows);

 private:
  Display screen_;
  std::array<std::uint8_t, kScreenPixels> firstFill_{};
};

int drawnRows(const FrameHeader& header, const RowStartTable& rows);

}  // namespace qzgfx

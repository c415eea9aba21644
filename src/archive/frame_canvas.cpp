#include "archive/frame_canvas.h"

#include <algorithm>

namespace qzgfx {

FrameCanvas::FrameCanvas(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      colours_(rowStart(height_)),
      drawn_(rowStart(height_)) {}

FrameImage FrameCanvas::picture() const {
  FrameImage image(width_, height_);
  for (std::size_t at = 0; at < drawn_.size(); ++at)
    if (drawn_[at] != 0) image.pixels[at] = colours_[at];
  return image;
}

}  // namespace qzgfx

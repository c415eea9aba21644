#include "archive/frame_canvas.h"

namespace qzgfx {

FrameCanvas::FrameCanvas(int width, int height, int left)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      left_(left),
      leftmostDrawn_(width_),
      colours_(rowStart(height_)),
      drawn_(rowStart(height_)) {}

FrameImage FrameCanvas::picture(int first, int count) const {
  FrameImage image(std::max(count, 0), height_);
  const int from = first - left_;
  for (int y = 0; y < height_; ++y) {
    for (int x = std::max(0, -from); x < image.width && from + x < width_; ++x) {
      const std::size_t at = rowStart(y) + static_cast<std::size_t>(from + x);
      if (drawn_[at] != 0) image.at(x, y) = colours_[at];
    }
  }
  return image;
}

}  // namespace qzgfx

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
  const int begin = std::max(0, -from);
  const int end = std::min(image.width, width_ - from);
  for (int y = 0; y < height_ && begin < end; ++y) {
    const std::uint8_t* colours = colours_.data() + rowStart(y) + from;
    const std::uint8_t* drawn = drawn_.data() + rowStart(y) + from;
    int* pixels = image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
    // Sums rather than a jump for each pixel, which the compiler makes many
    // pixels at a time: drawn is 1 or 0, and a pixel left alone becomes -1.
    static_assert(FrameImage::kTransparent == -1);
    for (int x = begin; x < end; ++x) pixels[x] = (colours[x] + 1) * drawn[x] - 1;
  }
  return image;
}

}  // namespace qzgfx

#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "archive/archive_writer.h"
#include "platform/pixel_runs.h"

namespace qzgfx {

// How far a row can draw outside the frame's columns 0 to width - 1: a row
// begins a run only inside the width and no run is longer than 255 pixels,
// and a repeat of length 0 at column 0 reaches one column to the left.
inline constexpr int kFirstDrawnColumn = -1;
inline constexpr int kMostColumnsPastTheWidth = 254;

// A picture of width x height that the frame decoder draws a frame on
// through the same runs as on the screen, keeping which pixels it drew: the
// others are the frame's gaps. Its column 0 is the frame's column left, so
// that a canvas from kFirstDrawnColumn to kMostColumnsPastTheWidth past the
// width holds all that a row can draw. What falls outside the canvas is
// dropped, as the screen drops what falls off it.
class FrameCanvas {
 public:
  FrameCanvas(int width, int height, int left = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  void copyRow(int x, int y, std::span<const std::uint8_t> colours);
  void fillRow(int x1, int x2, int y, int colour);

  // The colours drawn, with FrameImage::kTransparent for the pixels left alone.
  FrameImage picture() const { return picture(left_, width_); }
  // The same of the frame's columns first..first + count - 1.
  FrameImage picture(int first, int count) const;
  // The frame's leftmost and rightmost columns that anything was drawn in;
  // left > right where nothing was.
  int leftmostDrawn() const { return left_ + leftmostDrawn_; }
  int rightmostDrawn() const { return left_ + rightmostDrawn_; }

 private:
  std::size_t rowStart(int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
  void markDrawn(int y, RowSpan span) {
    fillPixelRun(drawn_.data() + rowStart(y) + span.left, 1, span.count());
    leftmostDrawn_ = std::min(leftmostDrawn_, static_cast<int>(span.left));
    rightmostDrawn_ = std::max(rightmostDrawn_, static_cast<int>(span.right) - 1);
  }

  int width_;
  int height_;
  int left_;
  int leftmostDrawn_;
  int rightmostDrawn_ = -1;
  std::vector<std::uint8_t> colours_;
  std::vector<std::uint8_t> drawn_;  // 1 for a pixel drawn, 0 for one left alone
};

// Inline, as the decoder draws a frame a run at a time.
inline void FrameCanvas::copyRow(int x, int y, std::span<const std::uint8_t> colours) {
  if (y < 0 || y >= height_) return;
  const int column = x - left_;
  const RowSpan span = copiedSpan(column, colours.size(), width_);
  if (span.empty()) return;
  copyPixelRun(colours_.data() + rowStart(y) + span.left, colours.data() + (span.left - column), span.count());
  markDrawn(y, span);
}

inline void FrameCanvas::fillRow(int x1, int x2, int y, int colour) {
  if (y < 0 || y >= height_) return;
  const RowSpan span = filledSpan(x1 - left_, x2 - left_, width_);
  if (span.empty()) return;
  fillPixelRun(colours_.data() + rowStart(y) + span.left, static_cast<std::uint8_t>(colour & 0xFF), span.count());
  markDrawn(y, span);
}

}  // namespace qzgfx

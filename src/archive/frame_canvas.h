#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "archive/archive_writer.h"
#include "platform/pixel_runs.h"

namespace qzgfx {

// A picture of width x height that the frame decoder draws a frame on
// through the same runs as on the screen, keeping which pixels it drew: the
// others are the frame's gaps. What falls outside the picture is dropped, as
// the screen drops what falls off it: the part of a run that starts inside
// the width but reaches past it (by up to 254 pixels), and column -1, which
// a repeat of length 0 at column 0 colours.
class FrameCanvas {
 public:
  FrameCanvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  void copyRow(int x, int y, std::span<const std::uint8_t> colours);
  void fillRow(int x1, int x2, int y, int colour);

  // The colours drawn, with FrameImage::kTransparent for the pixels left alone.
  FrameImage picture() const;

 private:
  std::size_t rowStart(int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
  void markDrawn(int y, RowSpan span) { fillPixelRun(drawn_.data() + rowStart(y) + span.left, 1, span.count()); }

  int width_;
  int height_;
  std::vector<std::uint8_t> colours_;
  std::vector<std::uint8_t> drawn_;  // 1 for a pixel drawn, 0 for one left alone
};

// Inline, as the decoder draws a frame a run at a time.
inline void FrameCanvas::copyRow(int x, int y, std::span<const std::uint8_t> colours) {
  if (y < 0 || y >= height_) return;
  const RowSpan span = copiedSpan(x, colours.size(), width_);
  if (span.empty()) return;
  copyPixelRun(colours_.data() + rowStart(y) + span.left, colours.data() + (span.left - x), span.count());
  markDrawn(y, span);
}

inline void FrameCanvas::fillRow(int x1, int x2, int y, int colour) {
  if (y < 0 || y >= height_) return;
  const RowSpan span = filledSpan(x1, x2, width_);
  if (span.empty()) return;
  fillPixelRun(colours_.data() + rowStart(y) + span.left, static_cast<std::uint8_t>(colour & 0xFF), span.count());
  markDrawn(y, span);
}

}  // namespace qzgfx

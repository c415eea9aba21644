#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/archive_reader.h"
#include "sprites/frame_capture.h"

namespace qzgfx::sprites {

// A frame of an entry as its shape's tables give it, to be drawn later,
// on another thread too.
struct EntryFrame {
  FrameHeader header;
  RowStartTable rows;
  bool drawn = false;  // false for a compression the viewer does not draw
};

// The frames of an entry with data.
std::vector<EntryFrame> entryFrames(ArchiveReader& reader, int entry);

// Pixels from the origin, right and down.
struct Rectangle {
  int left = 0;
  int top = 0;
  int right = 0;  // one past
  int bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const Rectangle&) const = default;
};

// A frame's picture and where it stands from the origin; nothing for a
// frame that is not drawn.
struct PlacedPicture {
  FramePicture picture;
  Rectangle place;
};
PlacedPicture placedPicture(InputFile& archive, const EntryFrame& frame);

// The picture an entry's frames stand on, each at the origin its offsets
// give it, so that a figure does not jump from frame to frame: the union of
// their places, and whether anything shows through where a frame draws
// nothing.
class EntryCanvas {
 public:
  void add(const PlacedPicture& frame);
  const Rectangle& bounds() const { return bounds_; }
  const PictureIndices& indices() const { return indices_; }
  // Whether some pixel of the canvas is a gap in some frame: one of a
  // frame's own, or one that a smaller frame leaves.
  bool gaps() const;

 private:
  Rectangle bounds_{};
  bool anyPlaced_ = false;
  std::vector<Rectangle> places_;
  PictureIndices indices_;
};

// No side of a canvas is larger (the files' sides are 16-bit numbers), and
// no canvas holds more pixels: frames spread further by damaged offsets
// make no canvas.
inline constexpr int kLargestCanvasSide = 65535;
inline constexpr std::int64_t kLargestCanvasPixels = std::int64_t{1} << 24;
bool canvasFits(std::int64_t width, std::int64_t height);

// How long a frame of an animation at so many frames a second is shown, in
// units of which a second holds so many: each frame ends at its own time
// rounded, so that the errors do not add up.
int frameDuration(std::size_t frame, double framesPerSecond, int unitsPerSecond);

}  // namespace qzgfx::sprites

/*
 * Turns the frames of an archive entry into pictures placed around a common origin, and gathers
 * what an animation of them needs. The tables are copied out of the reader first, then each frame
 * is captured and placed, and the canvas grows by one placed picture at a time. Its bounds and
 * gaps describe just the frames added so far.
 */
#include "sprites/entry_canvas.h"

#include <algorithm>
#include <cmath>

namespace qzgfx::sprites {

std::vector<EntryFrame> entryFrames(ArchiveReader& reader, int entry) {
  std::vector<EntryFrame> frames;
  const int count = reader.loadShape(entry);
  // A count below zero would become a huge size here; it gives an empty list instead.
  frames.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int frame = 0; frame < count; ++frame) {
    const bool drawn = reader.loadFrame(frame) == FrameHeaderRead::Read;
    frames.push_back({reader.header(), reader.rows(), drawn});
  }
  return frames;
}

PlacedPicture placedPicture(InputFile& archive, const EntryFrame& frame) {
  if (!frame.drawn) return {};
  PlacedPicture placed{captureFrame(archive, frame.header, frame.rows), {}};
  const FrameImage& image = placed.picture.image;
  // For a picture starting at column 3, 5 wide, with an x offset of 10, the place runs from -7 up
  // to -2.
  const int left = placed.picture.left - frame.header.xOffset;
  const int top = -frame.header.yOffset;
  placed.place = {left, top, left + image.width, top + image.height};
  return placed;
}

void EntryCanvas::add(const PlacedPicture& frame) {
  // Empty places are recorded too: they do not widen the bounds, but they differ from them once
  // another frame has a place, so gaps() reports them.
  places_.push_back(frame.place);
  indices_.add(frame.picture.image);
  if (frame.place.empty()) return;
  if (!anyPlaced_) {
    bounds_ = frame.place;
    anyPlaced_ = true;
    return;
  }
  bounds_ = {std::min(bounds_.left, frame.place.left), std::min(bounds_.top, frame.place.top),
             std::max(bounds_.right, frame.place.right), std::max(bounds_.bottom, frame.place.bottom)};
}

bool EntryCanvas::gaps() const {
  return indices_.gaps ||
         std::any_of(places_.begin(), places_.end(), [this](const Rectangle& place) { return place != bounds_; });
}

bool canvasFits(std::int64_t width, std::int64_t height) {
  return width <= kLargestCanvasSide && height <= kLargestCanvasSide && width * height <= kLargestCanvasPixels;
}

int frameDuration(std::size_t frame, double framesPerSecond, int unitsPerSecond) {
  const double units = unitsPerSecond / framesPerSecond;
  // At 30 frames a second and 100 units, the frames last 3, 4 and 3 units, which add up to exactly
  // 10.
  return static_cast<int>(std::lround(units * static_cast<double>(frame + 1)) -
                          std::lround(units * static_cast<double>(frame)));
}

}  // namespace qzgfx::sprites

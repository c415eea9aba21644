/*
 * Turns an archived frame into a picture by letting the decoder draw it on a canvas, then cutting
 * out the columns it reached. A frame with no width or no drawn rows never gets as far as the
 * decoder. The index tally is separate: it gathers what pictures use, then answers which index is
 * free and how many palette entries suffice.
 */
#include "sprites/frame_capture.h"

#include <algorithm>

#include "archive/frame_canvas.h"
#include "archive/frame_decoder.h"

namespace qzgfx::sprites {

int drawnRows(const FrameHeader& header, const RowStartTable& rows) {
  return std::clamp<int>(header.height, 0, rows.rowCount);
}

void PictureIndices::add(const FrameImage& picture) {
  // Marked without a jump for each pixel: a gap marks the entry before index 0.
  std::array<bool, kPaletteEntries + 1> seen{};
  for (const int pixel : picture.pixels) seen[static_cast<std::size_t>(pixel - FrameImage::kTransparent)] = true;
  gaps = gaps || seen[0];
  for (int index = 0; index < kPaletteEntries; ++index) used[index] = used[index] || seen[index + 1];
}

std::optional<int> PictureIndices::firstUnused() const {
  const auto unused = std::find(used.begin(), used.end(), false);
  if (unused == used.end()) return std::nullopt;
  return static_cast<int>(unused - used.begin());
}

int PictureIndices::entriesNeeded(std::optional<int> gapIndex) const {
  // Searching from the top, the distance to the end is the highest index plus one: 5 gives 6, and
  // no index at all gives 0.
  const auto highest = std::find(used.rbegin(), used.rend(), true);
  const int usedEntries = static_cast<int>(used.rend() - highest);
  return std::max(usedEntries, gapIndex ? *gapIndex + 1 : 0);
}

FramePicture captureFrame(InputFile& archive, const FrameHeader& header, const RowStartTable& rows) {
  const int width = std::max<int>(header.width, 0);
  const int height = drawnRows(header, rows);
  if (width == 0 || height == 0) return {};
  FrameCanvas canvas(width - kFirstDrawnColumn + kMostColumnsPastTheWidth, height, kFirstDrawnColumn);
  decodeFrame(archive, header, rows, 0, 0, canvas);
  // Drawing can only widen the frame: at width 10, drawn columns -1 to 12 give left -1 and 14
  // columns.
  const int left = std::min(0, canvas.leftmostDrawn());
  const int right = std::max(width - 1, canvas.rightmostDrawn());
  return {canvas.picture(left, right - left + 1), left};
}

}  // namespace qzgfx::sprites

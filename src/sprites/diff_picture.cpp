/*
 * Draws two captured frames and their difference as three equally wide panels in one RGB PNG. The
 * panels cover the union of both frames' columns, so one panel position means the same frame pixel
 * in all three. Each output pixel is worked out from the two palette indices found there, and
 * finished rows go to the writer from top to bottom.
 */
#include "sprites/diff_picture.h"

#include <algorithm>

#include "image/png_files.h"

namespace qzgfx::sprites {
namespace {

constexpr int kGap = 4;
constexpr int kCheckerSize = 4;
constexpr RgbColour kBetween{40, 42, 54};
constexpr RgbColour kChanged{255, 0, 255};
constexpr std::array<RgbColour, 2> kChecker{RgbColour{204, 204, 204}, RgbColour{153, 153, 153}};

// A frame's pixel at a column of the frame and a row, or a gap.
int pixelAt(const FramePicture* picture, int column, int row) {
  // A missing picture, or a place outside one, reads as a gap, so the caller can walk the union of
  // both frames without bounds checks of its own.
  if (picture == nullptr) return FrameImage::kTransparent;
  const int x = column - picture->left;
  const FrameImage& image = picture->image;
  if (x < 0 || x >= image.width || row < 0 || row >= image.height) return FrameImage::kTransparent;
  return image.at(x, row);
}

RgbColour dimmed(const RgbColour& colour) {
  // The result stays between 96 (part 0) and 159 (part 255), so it fits a byte and even black
  // shows as grey.
  const auto half = [](std::uint8_t part) { return static_cast<std::uint8_t>(96 + part / 4); };
  return {half(colour.red), half(colour.green), half(colour.blue)};
}

}  // namespace

std::vector<std::uint8_t> differencePng(const FramePicture* old, const FramePicture* now,
                                        const std::array<RgbColour, kPaletteEntries>& colours) {
  // These values stand when neither picture has columns: a panel of one pixel, hence an image 11
  // wide and 1 high rather than an empty one.
  int left = 0;
  int right = 1;
  int bottom = 1;
  bool first = true;
  for (const FramePicture* picture : {old, now}) {
    if (picture == nullptr || picture->image.width == 0) continue;
    left = first ? picture->left : std::min(left, picture->left);
    right = first ? picture->left + picture->image.width : std::max(right, picture->left + picture->image.width);
    bottom = first ? picture->image.height : std::max(bottom, picture->image.height);
    first = false;
  }
  const int panel = right - left;
  const int width = 3 * panel + 2 * kGap;
  PngWriter writer(width, bottom, PngPixels::Rgb);
  writer.useFlatFiltering();
  std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(width));
  for (int y = 0; y < bottom; ++y) {
    for (int x = 0; x < width; ++x) {
      // With a panel of 10 the step is 14 and the width 38: x = 15 is column 1 of the second
      // panel, and x = 24 to 27 give columns 10 to 13, the strip between panels.
      const int side = x / (panel + kGap);
      const int column = x % (panel + kGap);
      RgbColour shown = kBetween;
      if (column < panel) {
        const int was = pixelAt(old, left + column, y);
        const int is = pixelAt(now, left + column, y);
        const int pixel = side == 0 ? was : is;
        shown = kChecker[((column / kCheckerSize) + (y / kCheckerSize)) % 2];
        if (side < 2 && pixel != FrameImage::kTransparent) shown = colours[pixel];
        // Indices are compared, not colours, so two palette entries of the same colour still count
        // as a change. Where both are gaps the checkerboard stays.
        if (side == 2 && was != is) shown = kChanged;
        if (side == 2 && was == is && is != FrameImage::kTransparent) shown = dimmed(colours[is]);
      }
      row[3 * x] = shown.red;
      row[3 * x + 1] = shown.green;
      row[3 * x + 2] = shown.blue;
    }
    writer.writeRow(row);
  }
  return writer.finish();
}

}  // namespace qzgfx::sprites

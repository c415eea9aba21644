/*
 * Turns a frame of palette entries into a square RGBA picture for an icon. A frame longer than the
 * side is averaged down, and a smaller one is enlarged by a whole number, so its pixels stay sharp
 * squares. The result is centred, and what the frame does not cover stays transparent.
 */
#include "icon_picture.h"

#include <algorithm>
#include <array>
#include <limits>

namespace qzgfx {
namespace {

using Colours = std::array<RgbColour, kPaletteEntries>;

constexpr std::uint8_t kOpaque = 255;

// The square root is left out because only the order of the distances matters.
int distanceSquared(const RgbColour& colour, int red, int green, int blue) {
  const int dr = colour.red - red;
  const int dg = colour.green - green;
  const int db = colour.blue - blue;
  return dr * dr + dg * dg + db * db;
}

// The lowest entry of the nearest colour.
int nearestEntry(const Colours& colours, int red, int green, int blue) {
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    const int distance = distanceSquared(colours[entry], red, green, blue);
    if (distance < bestDistance) {
      best = entry;
      bestDistance = distance;
    }
  }
  return best;
}

// Each frame pixel as a block of scale x scale icon pixels.
FrameImage scaledUp(const FrameImage& frame, int scale) {
  FrameImage scaled(frame.width * scale, frame.height * scale);
  for (int y = 0; y < scaled.height; ++y)
    for (int x = 0; x < scaled.width; ++x) scaled.at(x, y) = frame.at(x / scale, y / scale);
  return scaled;
}

// Each small pixel stands for a box of frame pixels. Neighbouring boxes share their edges, so no
// frame pixel is missed or counted twice: from 100 to 48 wide, pixel 11 takes columns 22 to 24 and
// pixel 12 starts at 25.
FrameImage shrunk(const FrameImage& frame, const Colours& colours, int side) {
  const int longest = std::max(frame.width, frame.height);
  // A thin frame keeps at least one pixel: 300 x 2 on a side of 32 would otherwise come out 0
  // high.
  FrameImage small(std::max(1, frame.width * side / longest), std::max(1, frame.height * side / longest));
  for (int y = 0; y < small.height; ++y) {
    const int top = y * frame.height / small.height;
    const int bottom = (y + 1) * frame.height / small.height;
    for (int x = 0; x < small.width; ++x) {
      const int left = x * frame.width / small.width;
      const int right = (x + 1) * frame.width / small.width;
      int drawn = 0;
      std::array<int, 3> sums{};
      for (int frameY = top; frameY < bottom; ++frameY) {
        for (int frameX = left; frameX < right; ++frameX) {
          const int index = frame.at(frameX, frameY);
          if (index == FrameImage::kTransparent) continue;
          ++drawn;
          sums[0] += colours[index].red;
          sums[1] += colours[index].green;
          sums[2] += colours[index].blue;
        }
      }
      // A box needs at least half its pixels drawn: of four, one is too few and two are enough.
      // This also keeps drawn above 0 for the divisions below.
      if (2 * drawn < (bottom - top) * (right - left)) continue;
      // The average is taken over drawn pixels only and turned back into an entry, since a
      // FrameImage holds entries, not colours.
      small.at(x, y) = nearestEntry(colours, sums[0] / drawn, sums[1] / drawn, sums[2] / drawn);
    }
  }
  return small;
}

}  // namespace

IconPicture iconPicture(const FrameImage& frame, const Palette& palette, int side) {
  const Colours colours = widenedPalette(palette);
  const int longest = std::max(frame.width, frame.height);
  const FrameImage fitted = longest > side ? shrunk(frame, colours, side) : scaledUp(frame, side / longest);
  // An odd space leaves its extra pixel at the right or bottom. A 5 x 3 frame on a side of 16 is
  // scaled by 3 to 15 x 9, with left 0 and top 3.
  const int left = (side - fitted.width) / 2;
  const int top = (side - fitted.height) / 2;
  // Four bytes a pixel, row by row; the zeros give an alpha of 0 wherever the loop below writes
  // nothing.
  IconPicture icon{side, std::vector<std::uint8_t>(4 * static_cast<std::size_t>(side * side), 0)};
  for (int y = 0; y < fitted.height; ++y) {
    for (int x = 0; x < fitted.width; ++x) {
      const int index = fitted.at(x, y);
      if (index == FrameImage::kTransparent) continue;
      auto* pixel = &icon.rgba[4 * static_cast<std::size_t>((top + y) * side + left + x)];
      pixel[0] = colours[index].red;
      pixel[1] = colours[index].green;
      pixel[2] = colours[index].blue;
      pixel[3] = kOpaque;
    }
  }
  return icon;
}

}  // namespace qzgfx

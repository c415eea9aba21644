/*
 * Converts between frame pictures and PNGs in the game palette. framePng looks at which palette
 * indices a picture uses and whether it has gaps, and from that chooses indexed or RGBA output.
 * framePicture goes the other way, by index or by colour depending on the PNG, and stops at the
 * first pixel it cannot carry over, with the reason in problem. Both directions compare and write
 * the widened 8-bit colours, so an unedited picture meets the same values when it comes back.
 */
#include "frame_png.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

namespace qzgfx {
namespace {

constexpr std::uint8_t kOpaque = 255;
constexpr std::uint8_t kClear = 0;

std::string colourName(const RgbColour& colour) {
  // Seven characters and the closing null: red 255, green 0, blue 16 gives "#ff0010".
  char name[8];
  std::snprintf(name, sizeof name, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return name;
}

bool sameColour(const RgbColour& a, const RgbColour& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

std::string at(int x, int y) { return " at (" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

std::optional<FrameImage> indexedPicture(const PngImage& png, const std::array<RgbColour, kPaletteEntries>& colours,
                                         std::string& problem) {
  FrameImage picture(png.width, png.height);
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      const int index = png.pixels[static_cast<std::size_t>(y) * png.width + x];
      // Comes first because the palette and its alpha values are looked up with this index next.
      if (index >= static_cast<int>(png.palette.size())) {
        problem = "palette index " + std::to_string(index) + at(x, y) + " is past the end of the PNG's palette";
        return std::nullopt;
      }
      const std::uint8_t alpha = png.paletteAlpha[index];
      // Skipped before the colours are compared, so the palette entry that stands for gaps may
      // have any colour. The pixel keeps the value a new FrameImage gives it, which has to be the
      // gap.
      if (alpha == kClear) continue;
      if (alpha != kOpaque) {
        problem = "palette index " + std::to_string(index) + at(x, y) + " is partly transparent";
        return std::nullopt;
      }
      if (!sameColour(png.palette[index], colours[index])) {
        problem = "the PNG's palette does not fit the game palette: index " + std::to_string(index) + " is " +
                  colourName(png.palette[index]) + " in the PNG and " + colourName(colours[index]) +
                  " in the game palette";
        return std::nullopt;
      }
      picture.at(x, y) = index;
    }
  }
  return picture;
}

std::uint32_t colourKey(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // One byte for each part, so different colours never share a key: 1, 2, 3 becomes 0x010203.
  return (static_cast<std::uint32_t>(red) << 16) | (static_cast<std::uint32_t>(green) << 8) | blue;
}

std::optional<FrameImage> colourPicture(const PngImage& png, const std::array<RgbColour, kPaletteEntries>& colours,
                                        std::string& problem) {
  std::unordered_map<std::uint32_t, int> indexOf;
  // Walks down so that the lowest index is stored last and wins: if entries 5 and 9 have the same
  // colour, 9 goes in first and 5 replaces it.
  for (int entry = kPaletteEntries - 1; entry >= 0; --entry)
    indexOf[colourKey(colours[entry].red, colours[entry].green, colours[entry].blue)] = entry;
  FrameImage picture(png.width, png.height);
  const std::uint8_t* pixel = png.pixels.data();
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x, pixel += 4) {
      // A fully clear pixel is a gap whatever colour it carries, so its colour is not looked up.
      if (pixel[3] == kClear) continue;
      const RgbColour colour{pixel[0], pixel[1], pixel[2]};
      if (pixel[3] != kOpaque) {
        problem = "the pixel" + at(x, y) + " is partly transparent";
        return std::nullopt;
      }
      const auto found = indexOf.find(colourKey(colour.red, colour.green, colour.blue));
      if (found == indexOf.end()) {
        problem = "the colour " + colourName(colour) + at(x, y) + " is not in the game palette";
        return std::nullopt;
      }
      picture.at(x, y) = found->second;
    }
  }
  return picture;
}

}  // namespace

FramePng framePng(const FrameImage& picture, int height, const Palette& palette) {
  std::array<bool, kPaletteEntries> used{};
  // Rows past the picture's end count as gaps even when the picture itself has none.
  bool hasGaps = height > picture.height;
  for (const int pixel : picture.pixels) {
    if (pixel == FrameImage::kTransparent) {
      hasGaps = true;
    } else {
      // Pixels that are not gaps must be indices below kPaletteEntries, as they index this array
      // directly.
      used[pixel] = true;
    }
  }
  const auto colours = widenedPalette(palette);
  // The lowest free index, which can stand for gaps: a picture using 0, 1 and 3 leaves 2.
  const auto unused = std::find(used.begin(), used.end(), false);
  const std::size_t width = static_cast<std::size_t>(picture.width);
  // With no index free, marking one transparent would also clear pixels that are drawn, so alpha
  // is kept for each pixel instead.
  if (hasGaps && unused == used.end()) {
    PngWriter writer(picture.width, height, PngPixels::Rgba);
    std::vector<std::uint8_t> row(4 * width);
    for (int y = 0; y < height; ++y) {
      // Clears what the previous row left; gaps and the rows below the picture stay at zero, alpha
      // included.
      std::fill(row.begin(), row.end(), kClear);
      for (std::size_t x = 0; x < width && y < picture.height; ++x) {
        const int pixel = picture.pixels[y * width + x];
        if (pixel == FrameImage::kTransparent) continue;
        row[4 * x] = colours[pixel].red;
        row[4 * x + 1] = colours[pixel].green;
        row[4 * x + 2] = colours[pixel].blue;
        row[4 * x + 3] = kOpaque;
      }
      writer.writeRow(row);
    }
    return {writer.finish(), PictureFormat::Rgba};
  }
  // Without gaps no index is marked transparent, even if some are free.
  const std::optional<int> transparent =
      hasGaps ? std::optional<int>(static_cast<int>(unused - used.begin())) : std::nullopt;
  PngWriter writer(picture.width, height, PngPixels::Indexed, &colours, transparent);
  std::vector<std::uint8_t> row(width);
  for (int y = 0; y < height; ++y) {
    if (y >= picture.height) {
      // Such rows exist just when height is larger than the picture's, which has set hasGaps, so
      // transparent holds a value here.
      std::fill(row.begin(), row.end(), static_cast<std::uint8_t>(transparent.value_or(0)));
    } else {
      std::transform(picture.pixels.begin() + y * width, picture.pixels.begin() + (y + 1) * width, row.begin(),
                     [&transparent](int pixel) {
                       // A gap pixel has set hasGaps above, so the dereference always finds an
                       // index.
                       return static_cast<std::uint8_t>(pixel == FrameImage::kTransparent ? *transparent : pixel);
                     });
    }
    writer.writeRow(row);
  }
  return {writer.finish(), PictureFormat::Indexed};
}

std::optional<FrameImage> framePicture(const PngImage& png, const Palette& palette, std::string& problem) {
  const auto colours = widenedPalette(palette);
  return png.indexed ? indexedPicture(png, colours, problem) : colourPicture(png, colours, problem);
}

}  // namespace qzgfx

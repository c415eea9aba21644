#include "icon_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace qzgfx {
namespace {

constexpr int kRed = 1;
constexpr int kBlue = 2;
constexpr int kPurple = 3;

Palette iconPalette() {
  Palette palette{};
  const auto set = [&palette](int entry, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    palette[3 * entry] = red;
    palette[3 * entry + 1] = green;
    palette[3 * entry + 2] = blue;
  };
  set(kRed, 63, 0, 0);
  set(kBlue, 0, 0, 63);
  set(kPurple, 32, 0, 32);
  return palette;
}

// The icon's pixel as 0xRRGGBBAA.
std::uint32_t pixelAt(const IconPicture& icon, int x, int y) {
  const std::uint8_t* pixel = &icon.rgba[4 * (y * icon.side + x)];
  return std::uint32_t{pixel[0]} << 24 | std::uint32_t{pixel[1]} << 16 | std::uint32_t{pixel[2]} << 8 | pixel[3];
}

constexpr std::uint32_t kClear = 0;
constexpr std::uint32_t kOpaqueRed = 0xFF0000FF;
constexpr std::uint32_t kOpaqueBlue = 0x0000FFFF;

TEST(IconPicture, FrameThatFitsIsShownAtTheLargestWholeScaleCentred) {
  // Red, blue, a gap; blue, red, red.
  FrameImage frame(3, 2);
  frame.pixels = {kRed, kBlue, FrameImage::kTransparent, kBlue, kRed, kRed};
  const IconPicture icon = iconPicture(frame, iconPalette(), 10);
  ASSERT_EQ(icon.side, 10);
  ASSERT_EQ(icon.rgba.size(), 400U);
  // Scale 3: 9 x 6 pixels, one column clear on the right and two rows above and below.
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x < 9 && y >= 2 && y < 8;
      const int colour = inside ? frame.at(x / 3, (y - 2) / 3) : FrameImage::kTransparent;
      const std::uint32_t wanted = colour == kRed ? kOpaqueRed : colour == kBlue ? kOpaqueBlue : kClear;
      EXPECT_EQ(pixelAt(icon, x, y), wanted) << "at " << x << "," << y;
    }
  }
}

TEST(IconPicture, LargerFrameIsShrunkToThePaletteColourNearestEachAverage) {
  // Two blocks of 2 x 2: red and blue half and half, and a single red pixel.
  FrameImage frame(4, 2);
  frame.pixels = {
      kRed, kBlue, kRed, FrameImage::kTransparent, kBlue, kRed, FrameImage::kTransparent, FrameImage::kTransparent};
  const IconPicture icon = iconPicture(frame, iconPalette(), 2);
  ASSERT_EQ(icon.rgba.size(), 16U);
  // 2 x 1 pixels on the top row: purple, and clear where a quarter is drawn.
  EXPECT_EQ(pixelAt(icon, 0, 0), 0x820082FFU);
  EXPECT_EQ(pixelAt(icon, 1, 0), kClear);
  EXPECT_EQ(pixelAt(icon, 0, 1), kClear);
  EXPECT_EQ(pixelAt(icon, 1, 1), kClear);
}

}  // namespace
}  // namespace qzgfx

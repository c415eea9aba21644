/*
 * One RgbaScreen follows one Display through a run of changes. A follow call brings its bytes up
 * to date and returns the rectangle that changed since the call before, or nothing. The steps
 * build on each other, so a check placed elsewhere would see other changes.
 */
#include "platform/web/rgba_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/game_folder.h"

namespace qzgfx::web {
namespace {

std::vector<std::uint8_t> pixelAt(const RgbaScreen& screen, int x, int y) {
  // Four bytes a pixel, row by row: (319, 199) is pixel 199 * 320 + 319 = 63999, at byte 255996.
  const auto bytes = screen.bytes().subspan(4 * static_cast<std::size_t>(y * kScreenWidth + x), 4);
  return {bytes.begin(), bytes.end()};
}

TEST(RgbaScreenTest, ShowsEachPixelInItsPaletteColourAndGivesThePartThatChanged) {
  Display display;
  display.enterGraphicsMode();
  Palette palette = fixtures::testPalette();
  // Each colour takes three palette entries, which are widened to bytes for the page: 63 becomes
  // 255 and 32 becomes 130.
  palette[3 * 7] = 63;
  palette[3 * 7 + 1] = 32;
  palette[3 * 7 + 2] = 0;
  display.setPalette(palette);
  display.plotPixel(319, 199, 7);
  RgbaScreen screen;

  EXPECT_EQ(screen.follow(display), kWholeScreen);
  EXPECT_EQ(screen.bytes().size(), 4u * kScreenPixels);
  EXPECT_EQ(pixelAt(screen, 319, 199), (std::vector<std::uint8_t>{255, 130, 0, 255}));
  const auto black = widenedPalette(palette)[0];
  EXPECT_EQ(pixelAt(screen, 0, 0), (std::vector<std::uint8_t>{black.red, black.green, black.blue, 255}));
  EXPECT_EQ(screen.follow(display), std::nullopt);

  display.plotPixel(0, 0, 7);
  display.plotPixel(3, 1, 7);
  // The rectangle spans both pixels: columns 0 to 3 and rows 0 to 1, so 4 by 2.
  EXPECT_EQ(screen.follow(display), (ScreenRect{0, 0, 4, 2}));
  EXPECT_EQ(pixelAt(screen, 0, 0), (std::vector<std::uint8_t>{255, 130, 0, 255}));
  EXPECT_EQ(pixelAt(screen, 3, 1), (std::vector<std::uint8_t>{255, 130, 0, 255}));
  // Drawn again alike, nothing changed to show.
  display.plotPixel(3, 1, 7);
  EXPECT_EQ(screen.follow(display), std::nullopt);

  // Pixels set back are shown so.
  display.plotPixel(0, 0, 0);
  EXPECT_EQ(screen.follow(display), (ScreenRect{0, 0, 1, 1}));
  EXPECT_EQ(pixelAt(screen, 0, 0), (std::vector<std::uint8_t>{black.red, black.green, black.blue, 255}));

  // A new palette recolours every pixel that was drawn before it.
  palette[3 * 7 + 1] = 0;
  display.setPalette(palette);
  EXPECT_EQ(screen.follow(display), kWholeScreen);
  EXPECT_EQ(pixelAt(screen, 319, 199), (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

}  // namespace
}  // namespace qzgfx::web

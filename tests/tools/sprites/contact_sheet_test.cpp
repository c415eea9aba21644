#include <gtest/gtest.h>

#include <string_view>

#include "demo_art.h"
#include "demo_palette.h"
#include "platform/glyphs.h"
#include "sprites_fixture.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::distinctPalette;
using fixtures::GameFolder;
using fixtures::runSpritesIn;

constexpr RgbColour kLabelColour{230, 230, 230};

struct Point {
  int x = -1;
  int y = -1;
};

class Sheet {
 public:
  explicit Sheet(fixtures::RgbaPicture picture) : picture_(std::move(picture)) {}

  int width() const { return picture_.width; }
  int height() const { return picture_.height; }
  RgbColour at(int x, int y) const {
    const std::uint8_t* pixel = picture_.pixels.data() + 4 * (static_cast<std::size_t>(y) * picture_.width + x);
    return {pixel[0], pixel[1], pixel[2]};
  }
  bool is(int x, int y, const RgbColour& colour) const {
    const RgbColour here = at(x, y);
    return here.red == colour.red && here.green == colour.green && here.blue == colour.blue;
  }
  // The first pixel of a colour, row by row from the top.
  Point find(const RgbColour& colour) const {
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x)
        if (is(x, y, colour)) return {x, y};
    return {};
  }
  // Whether text in the screen font, in one colour, begins at (left, top).
  bool showsText(int left, int top, std::string_view text, const RgbColour& colour) const {
    for (std::size_t at = 0; at < text.size(); ++at) {
      const Glyph& glyph = kGlyphSet.glyphs[static_cast<std::uint8_t>(text[at])];
      for (int row = 0; row < kCellSize; ++row)
        for (int column = 0; column < kCellSize; ++column) {
          const bool set = (glyph[row] & (0x80 >> column)) != 0;
          if (set != is(left + static_cast<int>(at) * kCellSize + column, top + row, colour)) return false;
        }
    }
    return true;
  }

 private:
  fixtures::RgbaPicture picture_;
};

TEST(ContactSheetTest, EveryFrameIsShownInEntryOrderOnACheckerboardWithItsLabel) {
  GameFolder game;
  game.writePalette(distinctPalette());
  FrameImage withGap(4, 3);
  for (int& pixel : withGap.pixels) pixel = 30;
  withGap.at(1, 1) = FrameImage::kTransparent;
  game.writeArchive("QZGUMPS.FLX", {EncodedShape{{encodeFrame(withGap, Compression::Rle, 0, 0)}}, std::nullopt,
                                    EncodedShape{{fixtures::solidFrame(1700, 2, 40), fixtures::solidFrame(2, 2, 50)}}});
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "sheet", "--archive", "gumps", "sheet.png"}).status, 0);
  const auto picture = fixtures::readRgbaPicture(game.path() / "sheet.png");
  ASSERT_TRUE(picture);
  const Sheet sheet(*picture);
  const auto colours = widenedPalette(distinctPalette());

  const Point first = sheet.find(colours[30]);
  const Point wide = sheet.find(colours[40]);
  const Point last = sheet.find(colours[50]);
  ASSERT_GE(first.y, 0);
  ASSERT_GE(wide.y, 0);
  ASSERT_GE(last.y, 0);
  EXPECT_LT(first.y, wide.y);
  EXPECT_LT(wide.y, last.y);
  // A frame wider than the sheet's usual width widens the sheet rather than being cut.
  EXPECT_GE(sheet.width(), 1700);
  EXPECT_TRUE(sheet.is(wide.x + 1699, wide.y + 1, colours[40]));

  const RgbColour checker = sheet.at(first.x + 1, first.y + 1);
  EXPECT_FALSE(sheet.is(first.x + 1, first.y + 1, colours[30]));
  EXPECT_EQ(checker.red, checker.green);  // a grey of the checkerboard
  EXPECT_EQ(checker.green, checker.blue);

  // The labels stand under their frames, in the screen font.
  auto labelledUnder = [&sheet](Point frame, int frameHeight, std::string_view label) {
    for (int gap = 0; gap <= 4; ++gap)
      if (sheet.showsText(frame.x, frame.y + frameHeight + gap, label, kLabelColour)) return true;
    return false;
  };
  EXPECT_TRUE(labelledUnder(first, 3, "0:0"));
  EXPECT_TRUE(labelledUnder(wide, 2, "2:0"));
  EXPECT_TRUE(labelledUnder(last, 2, "2:1"));
}

TEST(ContactSheetTest, TheDemoShapesFillRowsAbout1600PixelsWide) {
  GameFolder game;
  game.writePalette(demo::demoPalette());
  game.writeArchive("QZSHAPES.FLX", demo::demoShapes());
  const fixtures::SpritesRun run = runSpritesIn(game.path(), {"sheet", "sheet.png"});
  ASSERT_EQ(run.status, 0);
  const auto picture = fixtures::readRgbaPicture(game.path() / "sheet.png");
  ASSERT_TRUE(picture);
  EXPECT_LE(picture->width, 1600);
  EXPECT_GE(picture->width, 1400);
  EXPECT_FALSE(picture->indexed);
  EXPECT_NE(run.errors.find("contact sheet of STATIC\\QZSHAPES.FLX written to sheet.png"), std::string::npos);
}

}  // namespace
}  // namespace qzgfx

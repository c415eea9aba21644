/*
 * Checks that text can be read back from the pixels of a graphics screen, and what a cell gives
 * when it is empty, filled or matches no glyph.
 */
#include "platform/screen_text.h"

#include <gtest/gtest.h>

namespace qzgfx {
namespace {

class ScreenTextTest : public ::testing::Test {
 protected:
  void SetUp() override { display.enterGraphicsMode(); }
  Display display;
};

TEST_F(ScreenTextTest, ReadsGlyphsInAnyColourBack) {
  display.setTextColour(12);
  display.printText("Tag:");
  display.setTextColour(200);
  // Bytes 1B and 1A show as arrows, read back as U+2190 and U+2192.
  display.printText("\x1B\x1A[]");
  EXPECT_EQ(screenTextRow(display, 1).substr(0, 16), "Tag:\u2190\u2192[]    ");
}

TEST_F(ScreenTextTest, ACellOfOneColourIsTheFullBlockAndAnEmptyCellABlank) {
  display.fillBox(0, 0, 7, 7, 33);
  EXPECT_EQ(readGraphicsCell(display, 1, 1), 219);
  EXPECT_EQ(readGraphicsCell(display, 1, 2), ' ');
}

TEST_F(ScreenTextTest, ACellThatShowsNoGlyphReadsAsTheReplacementCharacter) {
  // Cells are 8 pixels wide: x 8 and 9 fall in column 2, x 17 in column 3.
  display.plotPixel(8, 0, 3);
  display.plotPixel(9, 0, 4);   // two colours
  display.plotPixel(17, 3, 5);  // one stray pixel: no glyph looks like that
  EXPECT_EQ(readGraphicsCell(display, 1, 2), std::nullopt);
  EXPECT_EQ(readGraphicsCell(display, 1, 3), std::nullopt);
  EXPECT_EQ(screenTextRow(display, 1).substr(0, 7), " \uFFFD\uFFFD");
}

}  // namespace
}  // namespace qzgfx

/*
 * Exercises the emulated screen through its public calls: text at a cursor, lines, boxes and rows
 * of pixels, saved regions, the palette and the change to text mode. Text is read back from the
 * screen with screenTextRow, and drawing is checked pixel by pixel. Both modes share one scrolling
 * rule: rows 1 to 24 move up and row 25 stays. The DisplayTest cases start in graphics mode, while
 * the others set up their own display.
 */
#include "platform/display.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "platform/screen_text.h"

namespace qzgfx {
namespace {

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { display.enterGraphicsMode(); }

  std::string row(int number) const { return screenTextRow(display, number); }

  Display display;
};

TEST_F(DisplayTest, GraphicsModeStartsBlackWithCursorHomeAndWhiteText) {
  EXPECT_EQ(display.mode(), ScreenMode::Graphics);
  EXPECT_EQ(display.cursorRow(), 1);
  EXPECT_EQ(display.cursorColumn(), 1);
  EXPECT_EQ(display.textColour(), 15);
  for (const std::uint8_t pixel : display.pixels()) ASSERT_EQ(pixel, 0);
}

TEST_F(DisplayTest, FortyCharactersOnTheStatusRowsDoNotScroll) {
  display.moveCursor(23, 1);
  display.printText("above");
  display.moveCursor(24, 1);
  display.printText(std::string(40, 'a'));
  display.moveCursor(25, 1);
  display.printText(std::string(40, 'b'));
  EXPECT_EQ(row(23).substr(0, 5), "above");
  EXPECT_EQ(row(24), std::string(40, 'a'));
  EXPECT_EQ(row(25), std::string(40, 'b'));
  // The cursor waits at column 41 after a full row. Moving on at once would scroll row 24 and lose
  // the row above.
  EXPECT_EQ(display.cursorColumn(), 41);
}

TEST_F(DisplayTest, TextThatDoesNotFitBehindTheCursorStartsOnTheNextRow) {
  display.moveCursor(3, 36);
  display.printText("12345");  // fits exactly: columns 36 to 40
  EXPECT_EQ(display.cursorRow(), 3);
  // Six characters from column 36 would need column 41. The text is not split: all of it goes to
  // row 6 and row 5 stays blank.
  display.moveCursor(5, 36);
  display.printText("123456");
  EXPECT_EQ(row(5), std::string(40, ' '));
  EXPECT_EQ(row(6).substr(0, 7), "123456 ");
}

TEST_F(DisplayTest, LineBreakOnRowTwentyFourScrollsTheWindowButNotRowTwentyFive) {
  display.moveCursor(2, 1);
  display.printText("second");
  display.moveCursor(25, 1);
  display.printText("bottom");
  display.moveCursor(24, 1);
  // The break after the text moves rows 1 to 24 up by one: "second" goes from row 2 to 1 and
  // "last" from 24 to 23. The cursor stays on the emptied row 24.
  display.printLine("last");
  EXPECT_EQ(row(1).substr(0, 6), "second");
  EXPECT_EQ(row(23).substr(0, 4), "last");
  EXPECT_EQ(row(24), std::string(40, ' '));
  EXPECT_EQ(row(25).substr(0, 6), "bottom");
  EXPECT_EQ(display.cursorRow(), 24);
  EXPECT_EQ(display.cursorColumn(), 1);
}

TEST_F(DisplayTest, GlyphsAreDrawnInTheTextColourOnColourZero) {
  // A background of 99 tells cells that were drawn in colour 0 from cells that were never touched.
  display.fillBox(0, 0, 319, 199, 99);
  display.setTextColour(12);
  display.moveCursor(2, 3);
  display.printText("\xDB ");
  // Row 2, column 3 is the cell at y 8 to 15 and x 16 to 23. The space behind it also paints its
  // whole cell, in colour 0.
  for (int y = 8; y < 16; ++y) {
    for (int x = 16; x < 24; ++x) ASSERT_EQ(display.pixel(x, y), 12) << x << "," << y;
    for (int x = 24; x < 32; ++x) ASSERT_EQ(display.pixel(x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(display.pixel(15, 8), 99);
}

TEST_F(DisplayTest, ControlCodesAreNotDrawn) {
  // The string is in two pieces because b is a hex digit and would otherwise become part of the
  // \x0D escape. The codes take no cell either, and the carriage return does not move the cursor:
  // b lands right behind a.
  display.printText(
      "a\x07\x0D"
      "b");
  EXPECT_EQ(row(1).substr(0, 3), "ab ");
}

TEST_F(DisplayTest, LinesBoxesAndPixelsKeepToTheirCorners) {
  display.drawLine(10, 5, 9, 5, 7);  // backwards by one: both pixels
  EXPECT_EQ(display.pixel(9, 5), 7);
  EXPECT_EQ(display.pixel(10, 5), 7);
  EXPECT_EQ(display.pixel(11, 5), 0);

  display.fillBox(30, 30, 30, 30, 8);
  EXPECT_EQ(display.pixel(30, 30), 8);
  EXPECT_EQ(display.pixel(31, 30), 0);
  EXPECT_EQ(display.pixel(30, 31), 0);

  display.drawBox(50, 60, 50, 40, 9);  // a vertical line, corners in any order
  for (int y = 40; y <= 60; ++y) ASSERT_EQ(display.pixel(50, y), 9);
  EXPECT_EQ(display.pixel(51, 50), 0);

  display.drawLine(0, 0, 4, 4, 3);
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(display.pixel(i, i), 3);
}

TEST_F(DisplayTest, DrawingOffTheScreenIsClipped) {
  display.plotPixel(-1, 0, 5);
  display.plotPixel(320, 199, 5);
  display.drawLine(-50, 100, 400, 100, 6);
  // Only the part from (0, 0) to (2, 2) of this box lies on the screen.
  display.fillBox(-10, -10, 2, 2, 4);
  // The box sticks out on the left, on the right and below, so its top edge crosses the full width
  // of row 190.
  display.drawBox(-5, 190, 325, 205, 2);
  EXPECT_EQ(display.pixel(0, 100), 6);
  EXPECT_EQ(display.pixel(319, 100), 6);
  EXPECT_EQ(display.pixel(2, 2), 4);
  EXPECT_EQ(display.pixel(3, 3), 0);
  EXPECT_EQ(display.pixel(100, 190), 2);
}

// Runs of every short length and a few long ones, on the screen and across
// each edge, change exactly the pixels that drawing them one by one would.
TEST(DisplayRowTest, RunsChangeTheirPixelsOnTheScreenAndNoOthers) {
  // The background uses colours 0 to 99 and the copied runs 150 to 246, so each copied pixel that
  // lands on the screen shows as a change.
  Display patterned;
  patterned.enterGraphicsMode();
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) patterned.plotPixel(x, y, (x * 7 + y) % 100);
  std::vector<std::uint8_t> colours(400);
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint8_t>(150 + i % 97);
  std::vector<int> lengths(40);
  for (int i = 0; i < 40; ++i) lengths[i] = i + 1;
  lengths.insert(lengths.end(), {63, 64, 65, 255, 320, 400});
  // The rows -1 and 200 lie just off the screen, where a run must change nothing.
  for (const int y : {-1, 0, 99, 199, 200}) {
    // The starts place runs wholly outside, across the left or right edge, and across both: 400
    // pixels from -17 cover the full width.
    for (const int x : {-400, -17, -1, 0, 3, 290, 316, 319, 320}) {
      for (const int length : lengths) {
        const std::string what =
            "x " + std::to_string(x) + " y " + std::to_string(y) + " length " + std::to_string(length);
        Display byPixel = patterned;
        Display byRow = patterned;
        for (int i = 0; i < length; ++i) byPixel.plotPixel(x + i, y, colours[i]);
        byRow.copyRow(x, y, std::span(colours).first(static_cast<std::size_t>(length)));
        ASSERT_EQ(byRow.pixels(), byPixel.pixels()) << "copy " << what;
        // The revision must move whenever pixels changed. A run that lies wholly off the screen
        // changes none, so nothing is asked of the revision then.
        if (byRow.pixels() != patterned.pixels()) {
          ASSERT_NE(byRow.pixelRevision(), patterned.pixelRevision()) << what;
        }

        byPixel = patterned;
        byRow = patterned;
        // fillRow gets its ends left to right for even lengths and right to left for odd ones. Its
        // colour is 256 + 42, of which only the low eight bits count, so it must match 42 here.
        for (int i = 0; i < length; ++i) byPixel.plotPixel(x + i, y, 42);
        // Either way round.
        byRow.fillRow(length % 2 == 0 ? x : x + length - 1, length % 2 == 0 ? x + length - 1 : x, y, 256 + 42);
        ASSERT_EQ(byRow.pixels(), byPixel.pixels()) << "fill " << what;
        if (byRow.pixels() != patterned.pixels()) {
          ASSERT_NE(byRow.pixelRevision(), patterned.pixelRevision()) << what;
        }
      }
    }
  }
  Display noColours = patterned;
  // An empty run must not count as a change, so the revision stays too.
  noColours.copyRow(3, 3, {});
  EXPECT_EQ(noColours.pixels(), patterned.pixels());
  EXPECT_EQ(noColours.pixelRevision(), patterned.pixelRevision());
}

TEST_F(DisplayTest, SavedRegionComesBackPixelForPixel) {
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) display.plotPixel(x, y, (x * 7 + y * 13) % 256);
  const auto before = display.pixels();
  std::array<std::uint8_t, kFullScreenRegionBytes> image{};
  // Both end pixels count, so the region is 256 - 62 + 1 = 195 wide and 192 - 6 + 1 = 187 high, at
  // one byte a pixel behind a header of 4 bytes.
  const int length = display.saveRegion(62, 192, 256, 6, image);  // corners in any order
  EXPECT_EQ(length, 4 + 195 * 187);
  // The header holds the width in bits, then the height in rows, each as a 16-bit number with the
  // low byte first. The pixels follow from the top left corner, whichever corners were given.
  EXPECT_EQ(image[0] | (image[1] << 8), 195 * 8);
  EXPECT_EQ(image[2] | (image[3] << 8), 187);
  EXPECT_EQ(image[4], display.pixel(62, 6));

  // With the screen overwritten, the old pixels can only come from the image. The two pixels just
  // outside the region must keep the 1.
  display.fillBox(0, 0, 319, 199, 1);
  display.restoreRegion(image, 62, 6);
  EXPECT_EQ(display.pixel(61, 6), 1);
  EXPECT_EQ(display.pixel(257, 192), 1);
  for (int y = 6; y <= 192; ++y)
    for (int x = 62; x <= 256; ++x) ASSERT_EQ(display.pixel(x, y), before[y * kScreenWidth + x]);
}

TEST_F(DisplayTest, PaletteKeepsOnlyTheLowSixBitsOfEachComponent) {
  Palette block{};
  // 0xFF keeps 63 of its bits, while 64 has none of the low six set and becomes 0. Index 767 is
  // the last component of 256 colours of three.
  block[0] = 0xFF;
  block[1] = 64;
  block[767] = 63;
  display.setPalette(block);
  EXPECT_EQ(display.palette()[0], 63);
  EXPECT_EQ(display.palette()[1], 0);
  EXPECT_EQ(display.palette()[767], 63);
}

TEST(TextScreenTest, LeavingToTextModeGivesAClearedEightyColumnScreen) {
  Display display;
  display.enterGraphicsMode();
  display.plotPixel(5, 5, 9);
  display.leaveToTextMode();
  EXPECT_EQ(display.mode(), ScreenMode::Text);
  EXPECT_EQ(display.pixel(5, 5), 0);
  // Eighty characters fill the row exactly, and the line break then moves down one row only: no
  // blank row comes between this and "next".
  display.printLine(std::string(80, 'x'));
  display.printText("next");
  EXPECT_EQ(screenTextRow(display, 1), std::string(80, 'x'));
  EXPECT_EQ(screenTextRow(display, 2).substr(0, 5), "next ");
  EXPECT_EQ(screenTextRow(display, 2).size(), 80u);
}

TEST(TextScreenTest, TheTextScreenScrollsLikeTheGraphicsScreen) {
  Display display;
  display.leaveToTextMode();
  display.moveCursor(25, 1);
  display.printText("kept");
  display.moveCursor(1, 1);
  for (int line = 1; line <= 30; ++line) display.printLine("line " + std::to_string(line));
  EXPECT_EQ(screenTextRow(display, 23).substr(0, 7), "line 30");
  EXPECT_EQ(screenTextRow(display, 24), std::string(80, ' '));
  EXPECT_EQ(screenTextRow(display, 25).substr(0, 4), "kept");
}

}  // namespace
}  // namespace qzgfx

/*
 * One StatusRows gives text rows 24 and 25 as two lines, and only when they read differently from
 * what it last gave. The rectangle passed says which part of the screen changed. A change it
 * misses stays unreported until a later rectangle touches the rows.
 */
#include "platform/web/status_rows.h"

#include <gtest/gtest.h>

#include "support/game_folder.h"

namespace qzgfx::web {
namespace {

void write(Display& display, int row, std::string_view text) {
  display.moveCursor(row, 1);
  display.printText(text);
}

TEST(StatusRowsTest, GivesTheTwoRowsAsTheyReadEachTimeTheyChange) {
  Display display;
  display.enterGraphicsMode();
  display.setPalette(fixtures::testPalette());
  display.setTextColour(15);
  write(display, 23, "not a status row");
  write(display, 24, "Type:5");
  write(display, 25, "Frame:2 of 4");
  StatusRows rows;

  EXPECT_EQ(rows.follow(display, kWholeScreen), "Type:5\nFrame:2 of 4");
  EXPECT_EQ(rows.follow(display, kWholeScreen), std::nullopt);

  // A change above the rows is not looked at.
  write(display, 24, "Type:6");
  // Rows are 8 pixels high, so row 24 starts at 23 * 8 = 184, just below this rectangle.
  EXPECT_EQ(rows.follow(display, ScreenRect{0, 0, 320, 184}), std::nullopt);
  EXPECT_EQ(rows.follow(display, ScreenRect{0, 183, 320, 2}), "Type:6\nFrame:2 of 4");

  write(display, 24, "Save as: ");
  // The blank that ends the prompt is dropped.
  EXPECT_EQ(rows.follow(display, ScreenRect{0, 184, 72, 8}), "Save as:\nFrame:2 of 4");
}

TEST(StatusRowsTest, ReadsNothingOffTheTextScreen) {
  Display display;
  display.leaveToTextMode();
  display.printLine("Thanks for using QZGFX");
  StatusRows rows;
  EXPECT_EQ(rows.follow(display, kWholeScreen), std::nullopt);
}

}  // namespace
}  // namespace qzgfx::web

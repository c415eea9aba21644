/*
 * Checks the colour picker by playing keys into the viewer and reading pixels and text from the
 * final screen. A script that ends while the picker is open shows its grid, outline and readout;
 * one that goes on with Enter or Esc shows whether the background changed. The tests find a
 * colour's square through squareLeft and squareTop, which must agree with the picker's own layout
 * of 16 columns and 16 rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::countingShape;
using fixtures::GameFolder;
using fixtures::idling;
using fixtures::joined;
using fixtures::pressing;
using fixtures::runViewerIn;
using fixtures::testPalette;

const KeyPress kPicker = KeyPress::character('b');

class ColourPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writePalette(testPalette());
    folder.writeArchive("QZSHAPES.FLX", {countingShape(2, 40)});
  }

  GameFolder folder;
};

// The square of a colour in the grid: its top-left pixel.
int squareLeft(int colour) { return (colour % 16) * 8 + 96; }
// Colour 20 is in column 4 of row 1, so its square starts at (128, 40). The last one, 255, starts
// at (216, 152) and ends at (223, 159).
int squareTop(int colour) { return (colour / 16) * 8 + 32; }

struct MoveCase {
  std::string name;
  std::vector<KeyPress> moves;
  int picked;
  // Three digits with leading zeros, so that a shorter number leaves no digit of a longer one
  // behind.
  std::string readout;
};

void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class ColourPickerMoveTest : public ColourPickerTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ColourPickerMoveTest, TheSelectionWrapsWithinItsRowAndColumn) {
  // The same moves are played twice, because a run shows just its final screen: first with the
  // picker left open, then with Enter added to take the colour.
  KeyScript script = pressing({kPicker});
  for (const KeyPress key : GetParam().moves) script.push_back({key, 0});
  const auto open = runViewerIn(folder, script);
  EXPECT_EQ(open.textAt(21, 14, 3), GetParam().readout);
  // The picked square shows its colour inside the flashing outline.
  const int picked = GetParam().picked;
  // Three pixels in from the corner is clear of the outline, which covers the outermost pixels of
  // the 8 by 8 square.
  EXPECT_EQ(open.pixel(squareLeft(picked) + 3, squareTop(picked) + 3), picked);

  script.push_back({keys::enter, 0});
  const auto chosen = runViewerIn(folder, script);
  EXPECT_EQ(chosen.pixel(1, 1), picked);
  EXPECT_EQ(chosen.pixel(318, 181), picked);
  EXPECT_EQ(chosen.trimmedText(24), "Type: 0/0  Frame: 0/1");
}

// Moves start at 255, the last square of the last row. Right wraps to 240 in the same row, not on
// to 0, and down wraps to 15 in the same column. The case for seven goes down to 15, right to 0
// and then seven more steps right.
INSTANTIATE_TEST_SUITE_P(
    Moves, ColourPickerMoveTest,
    ::testing::Values(MoveCase{"StartsOnTheBackground", {}, 255, "255"},
                      MoveCase{"RightFromTheLastColumn", {keys::right}, 240, "240"},
                      MoveCase{"DownFromTheBottomRow", {keys::down}, 15, "015"},
                      MoveCase{"DownToZero", {keys::right, keys::down}, 0, "000"},
                      MoveCase{"UpFromTheTopRow", {keys::right, keys::down, keys::up}, 240, "240"},
                      MoveCase{"LeftFromTheFirstColumn", {keys::right, keys::down, keys::left}, 15, "015"},
                      MoveCase{"RightFromFifteen", {keys::down, keys::right}, 0, "000"},
                      MoveCase{"SevenShowsTwoZeros",
                               {keys::down, keys::right, keys::right, keys::right, keys::right, keys::right,
                                keys::right, keys::right, keys::right},
                               7,
                               "007"},
                      MoveCase{"OtherKeysMoveNothing",
                               {keys::home, keys::end, keys::f1, KeyPress::character('1'), KeyPress::character('x')},
                               255,
                               "255"}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

TEST_F(ColourPickerTest, ShowsThePaletteAsAGridOfFullSquares) {
  const auto open = runViewerIn(folder, pressing({kPicker}));
  // Stops before 255, since that square is the selected one and its edge shows the outline's
  // colour instead of its own.
  for (int colour = 0; colour < 255; ++colour) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(open.pixel(squareLeft(colour) + x, squareTop(colour) + y), colour);
  }
  // Column 13 starts at pixel 96, so these 16 characters span the width of the grid, right below
  // its last row.
  EXPECT_EQ(open.textAt(21, 13, 16), " 255            ");
  EXPECT_EQ(open.pixel(95, 31), 15);
  EXPECT_EQ(open.pixel(224, 168), 15);
}

// The outline steps through the palette once per poll, also while no key comes.
TEST_F(ColourPickerTest, TheOutlineAdvancesOnEveryPoll) {
  for (const int polls : {1, 5, 300}) {
    const auto open = runViewerIn(folder, joined({pressing({kPicker}), idling(polls)}));
    // The first poll leaves the outline in colour 0, so five polls give 4, and 300 give 299 mod
    // 256 = 43, past the end of the palette.
    EXPECT_EQ(open.pixel(squareLeft(255), squareTop(255)), (polls - 1) % 256) << polls;
    EXPECT_EQ(open.pixel(squareLeft(255) + 7, squareTop(255) + 7), (polls - 1) % 256) << polls;
    EXPECT_EQ(open.pixel(squareLeft(255) + 1, squareTop(255) + 1), 255) << polls;
  }
  // Moving on makes the square left behind solid again.
  const auto moved = runViewerIn(folder, joined({pressing({kPicker}), idling(3), pressing({keys::left})}));
  EXPECT_EQ(moved.pixel(squareLeft(255), squareTop(255)), 255);
}

TEST_F(ColourPickerTest, EscAfterMovingKeepsTheBackground) {
  const auto run = runViewerIn(folder, pressing({kPicker, keys::left, keys::left, keys::escape}));
  EXPECT_EQ(run.pixel(1, 1), 255);
  // Compares the whole screen with a run in which no key was pressed, so leftovers of the picker
  // anywhere would fail as well.
  EXPECT_EQ(runViewerIn(folder).screen().pixels(), run.screen().pixels());
}

}  // namespace
}  // namespace qzgfx

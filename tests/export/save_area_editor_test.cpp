/*
 * Drives the whole viewer with scripted keys to check how a save area is chosen by its two
 * corners. The fixture writes a palette and a one-frame archive into a game folder, runViewerIn
 * plays a script there, and the tests read the screen, the status rows and the sound log it
 * leaves. D starts at the first corner, Enter goes on to the second and a further Enter stores the
 * area. Esc goes back from the second corner to the first, and from the first it leaves the
 * editor. To learn what was stored, the corner tests open the editor again and read its readout.
 */
#include "export/save_area_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/export_support.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::cellHasColour;
using fixtures::GameFolder;
using fixtures::idling;
using fixtures::joined;
using fixtures::placingSaveArea;
using fixtures::pressing;
using fixtures::runViewerIn;
using fixtures::screenPixels;
using fixtures::solidFrame;
using fixtures::testPalette;

const KeyPress kEdit = KeyPress::character('d');

// Long runs overshoot on purpose: 320 steps right from x = 1 would reach 321, so a missing stop at
// 318 would show.
KeyScript times(KeyPress key, int count) { return KeyScript(count, KeyScriptItem{key, 0}); }

class SaveAreaEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writePalette(testPalette());
    // Tall enough to reach into the status rows: a redraw of the frame
    // covers them again, the status line alone does not.
    folder.writeArchive("QZSHAPES.FLX", {EncodedShape{{solidFrame(20, 199, 77, Compression::Normal, 10, 157)}}});
  }

  GameFolder folder;
};

struct EditCase {
  // Also becomes the gtest name of the case, so it must be unique in the list and hold no spaces
  // or punctuation.
  std::string name;
  KeyScript keys;
  std::string storedArea;
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

// Adds the parameter through WithParamInterface because the fixture already derives from
// ::testing::Test; TestWithParam would bring in a second Test base.
class SaveAreaBoundsTest : public SaveAreaEditorTest, public ::testing::WithParamInterface<EditCase> {};

// D and Enter again show the stored area on the readout.
TEST_P(SaveAreaBoundsTest, TheCornersStayInsideTheViewAndInOrder) {
  // The case's own keys must have left the editor, or the D and Enter added here would act inside
  // it. D alone shows the first corner; Enter brings the second one onto row 24 as well.
  const auto run = runViewerIn(folder, joined({GetParam().keys, pressing({kEdit, keys::enter})}));
  EXPECT_EQ(run.trimmedText(24), GetParam().storedArea);
}

// The second corner starts from the stored one, at first (318,181), and is held at or beyond the
// first. With the first moved to (11,6), 400 steps left and up therefore end at (11,6). With (1,1)
// to (50,40) stored, moving the first corner to x = 61 pushes the second from 50 to 61 while its y
// stays 40.
INSTANTIATE_TEST_SUITE_P(
    Edits, SaveAreaBoundsTest,
    ::testing::Values(
        EditCase{"UpAndLeftAtTheTopLeftDoNothing", pressing({kEdit, keys::up, keys::left, keys::enter, keys::enter}),
                 "(  1,  1) to (318,181)"},
        EditCase{"TheFirstCornerStopsAtTheRightAndBottomEdges",
                 joined({pressing({kEdit}), times(keys::right, 320), times(keys::down, 185),
                         pressing({keys::enter, keys::enter})}),
                 "(318,181) to (318,181)"},
        EditCase{"TheSecondCornerStopsAtTheRightAndBottomEdges",
                 pressing({kEdit, keys::enter, keys::right, keys::down, keys::enter}), "(  1,  1) to (318,181)"},
        EditCase{"TheSecondCornerNeverPassesTheFirst",
                 joined({pressing({kEdit}), times(keys::right, 10), times(keys::down, 5), pressing({keys::enter}),
                         times(keys::left, 400), times(keys::up, 400), pressing({keys::enter})}),
                 "( 11,  6) to ( 11,  6)"},
        EditCase{"AFirstCornerBeyondTheStoredSecondOneTakesItAlong",
                 joined({placingSaveArea(1, 1, 50, 40), pressing({kEdit}), times(keys::right, 60),
                         pressing({keys::enter, keys::enter})}),
                 "( 61,  1) to ( 61, 40)"},
        EditCase{"EscFromTheSecondCornerStartsItAfreshFromTheStoredOne",
                 pressing({kEdit, keys::enter, keys::left, keys::up, keys::escape, keys::enter, keys::enter}),
                 "(  1,  1) to (318,181)"},
        EditCase{"EscFromTheFirstCornerKeepsTheStoredArea",
                 joined({placingSaveArea(10, 20, 100, 90), pressing({kEdit, keys::right, keys::down, keys::escape})}),
                 "( 10, 20) to (100, 90)"},
        EditCase{"OtherKeysDoNothing",
                 pressing({kEdit, KeyPress::character('x'), keys::home, keys::right, keys::enter, keys::f1,
                           KeyPress::character('D'), keys::left, keys::enter}),
                 "(  2,  1) to (317,181)"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST_F(SaveAreaEditorTest, TheReadoutShowsEachNumberInThreeColumns) {
  const std::string blankRow(40, ' ');
  const auto first = runViewerIn(folder, pressing({kEdit}));
  // The first corner's text takes 9 of the 40 columns, so 31 blanks must follow: nothing of the
  // old status line may remain.
  EXPECT_EQ(first.text(24), "(  1,  1)" + std::string(31, ' '));
  EXPECT_EQ(first.text(25), blankRow);
  EXPECT_TRUE(cellHasColour(first.screen(), 24, 1, 15));

  const auto moved = runViewerIn(folder, joined({pressing({kEdit}), times(keys::right, 41), times(keys::down, 8)}));
  EXPECT_EQ(moved.trimmedText(24), "( 42,  9)");
  const auto second = runViewerIn(folder, pressing({kEdit, keys::enter}));
  EXPECT_EQ(second.trimmedText(24), "(  1,  1) to (318,181)");
  // Back at the first corner, the second one's readout stays until it is written again.
  const auto back = runViewerIn(folder, pressing({kEdit, keys::enter, keys::left, keys::escape, keys::right}));
  // The 317 is where the second corner stood when Esc dropped it; the stored corner is still at
  // 318.
  EXPECT_EQ(back.trimmedText(24), "(  2,  1) to (317,181)");
}

TEST_F(SaveAreaEditorTest, EnterTwiceStoresTheAreaWithTheToneAndDrawsTheFrameAgain) {
  const auto accepted = runViewerIn(folder, pressing({kEdit, keys::enter, keys::enter}));
  EXPECT_EQ(accepted.platform->soundLog(), std::vector<std::string>{"37 1"});
  // The frame's left edge is at 160 - 10 = 150 and its top at 158 - 157 = 1, so it covers x 150 to
  // 169 and y 1 to 199. This pixel lies in the status rows, and it has colour 77 again only if the
  // frame was drawn after the status text.
  EXPECT_EQ(accepted.pixel(155, 190), 77);

  // Esc at the first corner puts the status line back without the tone and without drawing the
  // frame, so the same pixel stays covered.
  const auto cancelled = runViewerIn(folder, pressing({kEdit, keys::right, keys::escape}));
  EXPECT_TRUE(cancelled.platform->soundLog().empty());
  EXPECT_NE(cancelled.pixel(155, 190), 77);
  EXPECT_EQ(cancelled.trimmedText(24), "Type: 0/0  Frame: 0/0");
}

// The view the editor puts back is the one D was pressed on, lines and box
// included, so the frame is never drawn while the corners move.
TEST_F(SaveAreaEditorTest, TheViewComesBackAsItWasWhenDWasPressed) {
  const KeyScript linesAndBox = pressing({KeyPress::character('c'), KeyPress::character('a')});
  const auto before = runViewerIn(folder, linesAndBox);
  // From (1,1) one step right and down gives (2,2); from (318,181) seven steps left and three up
  // give (311,178). The script ends there, with the box still on the screen.
  const auto during = runViewerIn(folder, joined({linesAndBox, pressing({kEdit, keys::right, keys::down, keys::enter}),
                                                  times(keys::left, 7), times(keys::up, 3)}));
  // The box runs from (2, 2) to (311, 178); everything else is the view as it was.
  for (int y = 1; y <= 181; ++y) {
    for (int x = 1; x <= 318; ++x) {
      // Leaves out the four sides of the box but not its inside, so marks left behind by earlier
      // positions of the crosshair or the box are found too.
      const bool onBox = ((x == 2 || x == 311) && y >= 2 && y <= 178) || ((y == 2 || y == 178) && x >= 2 && x <= 311);
      if (onBox) continue;
      ASSERT_EQ(during.pixel(x, y), before.pixel(x, y)) << x << "," << y;
    }
  }
  // Two Escs are needed: the first returns from the second corner to the first, the second leaves
  // the editor.
  const auto after = runViewerIn(
      folder,
      joined({linesAndBox, pressing({kEdit, keys::right, keys::enter, keys::left, keys::escape, keys::escape})}));
  EXPECT_EQ(screenPixels(after.screen(), 1, 1, 318, 181), screenPixels(before.screen(), 1, 1, 318, 181));
  EXPECT_EQ(after.trimmedText(24), "Type: 0/0  Frame: 0/0");
}

// The crosshair and the box step through the palette once per poll.
TEST_F(SaveAreaEditorTest, TheMarksChangeColourOnEveryPoll) {
  // The step right puts the crosshair's vertical line at x = 2 while its horizontal line stays at
  // y = 1; the two pixels checked lie on one line each. 301 mod 256 is 45, so the count has passed
  // the end of the palette.
  const auto crosshair = runViewerIn(folder, joined({pressing({kEdit, keys::right}), idling(300)}));
  // One poll found the arrow key and 300 found none: the 302nd drawing is in colour 301 mod 256.
  EXPECT_EQ(crosshair.pixel(2, 100), 301 % 256);
  EXPECT_EQ(crosshair.pixel(200, 1), 301 % 256);
  const auto box = runViewerIn(folder, joined({pressing({kEdit, keys::enter}), idling(10)}));
  // The box is first drawn in colour 0, and ten polls without a key bring it to 10. The steps made
  // by the crosshair are not carried over.
  EXPECT_EQ(box.pixel(318, 181), 10);
  EXPECT_EQ(box.pixel(1, 100), 10);
}

TEST_F(SaveAreaEditorTest, ClosingTheWindowInTheEditorEndsTheProgram) {
  // The scripts hold no key that leaves the editor. They run out while it waits, once at the first
  // corner and once at the second, and that stands for the closed window. The empty sound log
  // shows that the storing tone was not played.
  for (const KeyScript& keys : {pressing({kEdit}), pressing({kEdit, keys::enter})}) {
    const auto run = runViewerIn(folder, keys);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.platform->display().mode(), ScreenMode::Text);
    EXPECT_TRUE(run.platform->soundLog().empty());
  }
}

}  // namespace
}  // namespace qzgfx

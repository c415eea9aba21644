/*
 * Presses keys in the viewer and checks which type and frame the status row shows, with an archive
 * that has empty entries at its start and in the middle. A second set of tests uses an archive of
 * one entry, where stepping past either end comes back to the same shape. Those tests also compare
 * the screen's pixel revision between separate runs to tell a redraw from no drawing at all. Each
 * run starts afresh, so a key sequence contains the whole way to its result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::countingShape;
using fixtures::GameFolder;
using fixtures::pressing;
using fixtures::runViewerIn;
using fixtures::testPalette;

// Entries: 0 empty, 1 with 3 frames, 2 with 2, 3 and 4 empty, 5 with 2, 6 with 1.
std::vector<EncodedEntry> gappedArchive() {
  // The gaps at 0 and at 3 and 4 make the viewer skip one entry at the start and two in a row
  // later on. The different frame counts show in the status row which shape was reached.
  return {std::nullopt, countingShape(3, 10), countingShape(2, 20), std::nullopt,
          std::nullopt, countingShape(2, 30), countingShape(1, 40)};
}

// The status row gives the last type and last frame after the slashes, both counted from 0, and
// empty entries count towards the last type.
struct NavigationCase {
  std::string name;
  std::vector<KeyPress> keys;
  std::string statusRow;
};

void PrintTo(const NavigationCase& c, std::ostream* out) { *out << c.name; }

class NavigationTest : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(NavigationTest, ShowsTheExpectedTypeAndFrame) {
  // Each case builds its own folder and archive.
  GameFolder folder;
  folder.writePalette(testPalette());
  folder.writeArchive("QZSHAPES.FLX", gappedArchive());
  KeyScript script;
  for (const KeyPress key : GetParam().keys) script.push_back({key, 0});
  const auto run = runViewerIn(folder, script);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.trimmedText(24), GetParam().statusRow);
}

const KeyPress kPreviousType = KeyPress::character('[');
const KeyPress kNextType = KeyPress::character(']');

// The start is type 1, frame 0. In RightOnLastFrameSkipsEmptyEntries End gives 1 with frame 2,
// then Right gives 2 with frame 0, 2 with frame 1, and 5 with frame 0. Going left enters a type at
// its last frame, so two Lefts from the start give 6 with frame 0 and 5 with frame 1. The brackets
// always enter at frame 0. Three wheel steps down reach type 2, and one up returns to frame 2 of
// type 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, NavigationTest,
    ::testing::Values(
        NavigationCase{"StartsPastTheEmptyEntryZero", {}, "Type: 1/6  Frame: 0/2"},
        NavigationCase{"RightStepsThroughTheFrames", {keys::right, keys::right}, "Type: 1/6  Frame: 2/2"},
        NavigationCase{"RightOnLastFrameShowsFrameZeroOfTheNextEntry",
                       {keys::right, keys::right, keys::right},
                       "Type: 2/6  Frame: 0/1"},
        NavigationCase{"RightOnLastFrameSkipsEmptyEntries",
                       {keys::end, keys::right, keys::right, keys::right},
                       "Type: 5/6  Frame: 0/1"},
        NavigationCase{"LeftOnFrameZeroShowsTheLastFrameOfThePreviousNonEmptyEntry",
                       {kNextType, kNextType, keys::left},
                       "Type: 2/6  Frame: 1/1"},
        NavigationCase{"LeftOnFrameZeroOfTheFirstEntryWrapsToTheLast", {keys::left}, "Type: 6/6  Frame: 0/0"},
        NavigationCase{"LeftFromTheLastEntryLandsOnTheLastFrame", {keys::left, keys::left}, "Type: 5/6  Frame: 1/1"},
        NavigationCase{
            "RightOnTheLastFrameOfTheLastEntryWrapsToTheFirst", {keys::left, keys::right}, "Type: 1/6  Frame: 0/2"},
        NavigationCase{"EndAndHomeJumpWithinTheShape", {keys::end}, "Type: 1/6  Frame: 2/2"},
        NavigationCase{"HomeAfterEnd", {keys::end, keys::home}, "Type: 1/6  Frame: 0/2"},
        NavigationCase{"BracketsStepTypesPastEmptyEntries", {kNextType, kNextType}, "Type: 5/6  Frame: 0/1"},
        NavigationCase{
            "BackBracketStepsDownPastEmptyEntries", {kNextType, kNextType, kPreviousType}, "Type: 2/6  Frame: 0/1"},
        NavigationCase{
            "BracketOnTheLastEntryWrapsToTheFirstNonEmpty", {keys::left, kNextType}, "Type: 1/6  Frame: 0/2"},
        NavigationCase{"BackBracketOnTheFirstEntryWrapsToTheLast", {kPreviousType}, "Type: 6/6  Frame: 0/0"},
        NavigationCase{"ATypeChangeStartsAtFrameZero", {keys::end, kNextType, kPreviousType}, "Type: 1/6  Frame: 0/2"},
        NavigationCase{"TheMouseWheelStepsFramesAsTheArrowsDo",
                       {keys::wheelDown, keys::wheelDown, keys::wheelDown, keys::wheelUp},
                       "Type: 1/6  Frame: 2/2"},
        NavigationCase{"OtherKeysChangeNothing",
                       {keys::right, keys::up, keys::down, KeyPress::character('x'), keys::f1, keys::enter},
                       "Type: 1/6  Frame: 1/2"}),
    [](const ::testing::TestParamInfo<NavigationCase>& info) { return info.param.name; });

class SingleEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writePalette(testPalette());
    // With one entry the last type is 0, so both the next and the previous type are the shape
    // itself.
    folder.writeArchive("QZSHAPES.FLX", {countingShape(3, 10)});
  }
  GameFolder folder;
};

TEST_F(SingleEntryTest, RightOnTheLastFrameShowsItsFrameZeroAgain) {
  const auto run = runViewerIn(folder, pressing({keys::end, keys::right}));
  EXPECT_EQ(run.trimmedText(24), "Type: 0/0  Frame: 0/2");
  // The status row alone would not prove a redraw; the pixel shows that frame 0 is on the screen.
  EXPECT_EQ(run.pixel(160, 158), 10);
}

TEST_F(SingleEntryTest, LeftOnFrameZeroShowsItsLastFrame) {
  const auto run = runViewerIn(folder, pressing({keys::left}));
  EXPECT_EQ(run.trimmedText(24), "Type: 0/0  Frame: 2/2");
  EXPECT_EQ(run.trimmedText(25), "Size: 3x1                    F1 for help");
  // The third pixel has the value 10 + 2 = 12.
  EXPECT_EQ(run.pixel(162, 158), 12);
}

// A key that changes nothing draws nothing: the screen is not touched at all.
TEST_F(SingleEntryTest, KeysThatChangeNothingDrawNothing) {
  // The run without keys gives the revision after the first drawing. Revisions of separate runs
  // can be compared because each run does the same work up to the extra key.
  const std::uint64_t atStart = runViewerIn(folder).screen().pixelRevision();
  for (const KeyPress key : {keys::home, keys::up, keys::down, KeyPress::character('q')})
    EXPECT_EQ(runViewerIn(folder, pressing({key})).screen().pixelRevision(), atStart);

  // The first End must raise the revision, or the equality below would hold even if End did
  // nothing. The second End finds the last frame already shown.
  const std::uint64_t atLastFrame = runViewerIn(folder, pressing({keys::end})).screen().pixelRevision();
  EXPECT_GT(atLastFrame, atStart);
  EXPECT_EQ(runViewerIn(folder, pressing({keys::end, keys::end})).screen().pixelRevision(), atLastFrame);
}

TEST_F(SingleEntryTest, EachPressOfCRedrawsTheFrame) {
  const auto still = runViewerIn(folder);
  const auto once = runViewerIn(folder, pressing({KeyPress::character('c')}));
  const auto twice = runViewerIn(folder, pressing({KeyPress::character('c'), KeyPress::character('c')}));
  // The revision must rise with each press, even though two presses bring back the same picture.
  // Comparing pixels alone would not show that anything was drawn.
  EXPECT_GT(once.screen().pixelRevision(), still.screen().pixelRevision());
  EXPECT_GT(twice.screen().pixelRevision(), once.screen().pixelRevision());
  EXPECT_EQ(twice.screen().pixels(), still.screen().pixels());
}

}  // namespace
}  // namespace qzgfx

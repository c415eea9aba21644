/*
 * Runs the viewer on key scripts in a folder of generated archives and checks the tag list by what
 * a run leaves behind: status row 24, the sound log and the pixels. T adds or removes the image on
 * show, N and P step round the list, and E empties it. The scripts are joined from small parts and
 * count on a run starting at entry 1, frame 0, with no tags. Places in the list count from zero,
 * so "Tag:01/04" is the second of five.
 */
#include "viewer/tag_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/export_support.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::cellHasColour;
using fixtures::countingShape;
using fixtures::GameFolder;
using fixtures::joined;
using fixtures::pressing;
using fixtures::runViewerIn;
using fixtures::screenPixels;
using fixtures::testPalette;

// These constants mix small and capital letters; t and E turn up in tests below, so T and E are
// pressed in both cases.
const KeyPress kTag = KeyPress::character('T');
const KeyPress kNext = KeyPress::character('n');
const KeyPress kPrevious = KeyPress::character('P');
const KeyPress kErase = KeyPress::character('e');
const KeyPress kNextType = KeyPress::character(']');
const KeyPress kPreviousType = KeyPress::character('[');

// Row 24 with the tag indicator, if any, in its last nine columns.
std::string statusRow(std::string status, const std::string& indicator) {
  // Padding to 31 columns puts the indicator in column 32, and its nine characters fill the row to
  // 40. The second resize matters when the indicator is empty: it supplies the blanks instead.
  status.resize(31, ' ');
  status += indicator;
  status.resize(40, ' ');
  return status;
}

// T on frame 0, then Right and T as many times again.
KeyScript taggingFrames(int count) {
  // The first T needs no Right before it, so a count of 3 gives T, Right, T, Right, T and ends on
  // frame 2, the last one tagged. The entry needs at least count frames, since Right on the last
  // frame goes on to another entry.
  KeyScript script = pressing({kTag});
  for (int frame = 1; frame < count; ++frame) script.insert(script.end(), {{keys::right, 0}, {kTag, 0}});
  return script;
}

class TagListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writePalette(testPalette());
    // Entry 4 has a hundred frames, each of its own colour.
    folder.writeArchive("QZSHAPES.FLX", {std::nullopt, countingShape(3, 40), countingShape(5, 50), countingShape(1, 60),
                                         countingShape(100, 100)});
    // The gumps stop at entry 3, which is empty, and have fewer frames than the shapes in entries
    // 1 and 2. Tags set in the shapes can therefore name an entry or frame that the gumps lack.
    folder.writeArchive("QZGUMPS.FLX", {std::nullopt, countingShape(2, 90), countingShape(3, 70), std::nullopt});
  }

  GameFolder folder;
};

// An untagged image is written as nine blanks, not as an empty string, because the test compares
// nine columns and also decides by those blanks whether colour 12 should be there.
struct IndicatorCase {
  std::string name;
  KeyScript keys;
  std::string indicator;
};

// GoogleTest finds this by the argument's type and prints the case's name in its messages in place
// of the raw bytes.
void PrintTo(const IndicatorCase& c, std::ostream* out) { *out << c.name; }

class TagIndicatorTest : public TagListTest, public ::testing::WithParamInterface<IndicatorCase> {};

TEST_P(TagIndicatorTest, TheStatusRowShowsTheTagsPlaceInTheList) {
  const auto run = runViewerIn(folder, GetParam().keys);
  EXPECT_EQ(run.textAt(24, 32, 9), GetParam().indicator);
  // The colour is checked both ways: colour 12 must be in the indicator's first cell when there is
  // a tag and must be missing when there is none.
  EXPECT_EQ(cellHasColour(run.screen(), 24, 32, 12), GetParam().indicator != std::string(9, ' '));
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores. In the last case frames 0, 1 and 2 are tagged and frame 1 is untagged
// again, which moves frame 2 from place 2 to place 1.
INSTANTIATE_TEST_SUITE_P(
    Indicators, TagIndicatorTest,
    ::testing::Values(
        IndicatorCase{"TheFirstTag", pressing({kTag}), "Tag:00/00"},
        IndicatorCase{"TheSecondOfFive",
                      joined({pressing({kNextType}), taggingFrames(5), pressing({keys::home, keys::right})}),
                      "Tag:01/04"},
        IndicatorCase{"TheLastOfAHundred", joined({pressing({kNextType, kNextType, kNextType}), taggingFrames(100)}),
                      "Tag:99/99"},
        IndicatorCase{"AnUntaggedImage", pressing({kTag, keys::right}), std::string(9, ' ')},
        IndicatorCase{"TaggedAndUntagged", pressing({kTag, KeyPress::character('t')}), std::string(9, ' ')},
        IndicatorCase{"ALaterTagMovesDownWhenOneIsTakenAway",
                      joined({taggingFrames(3), pressing({keys::left, kTag, keys::right})}), "Tag:01/01"}),
    [](const ::testing::TestParamInfo<IndicatorCase>& info) { return info.param.name; });

TEST_F(TagListTest, AFullListRefusesWithTheToneUntilErased) {
  const KeyScript full = joined({pressing({kNextType, kNextType, kNextType}), taggingFrames(100)});
  // The script ends on frame 99, which is tagged already. T is refused there too, not taken as a
  // removal, so the two presses give two tones.
  const auto run = runViewerIn(folder, joined({full, pressing({kTag, keys::right, kTag})}));
  EXPECT_EQ(run.platform->soundLog(), (std::vector<std::string>{"37 1", "37 1"}));
  EXPECT_EQ(run.trimmedText(24), "Type: 1/4  Frame: 0/2");  // Right went on to the next entry, untagged
  // Stepping back to frame 98 shows a last place of 99 still, so the refused T took nothing out of
  // the list.
  const auto back = runViewerIn(folder, joined({full, pressing({kTag, keys::left})}));
  EXPECT_EQ(back.text(24), statusRow("Type: 4/4  Frame: 98/99", "Tag:98/99"));

  // The one tone logged is the eraser's; the T after it is accepted in silence and starts the list
  // again at place 0.
  const auto erased = runViewerIn(folder, joined({full, pressing({kErase, kTag})}));
  EXPECT_EQ(erased.platform->soundLog(), std::vector<std::string>{"1000 1"});
  EXPECT_EQ(erased.text(24), statusRow("Type: 4/4  Frame: 99/99", "Tag:00/00"));
}

struct StepCase {
  std::string name;
  KeyScript keys;
  std::string row24;
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class TagStepTest : public TagListTest, public ::testing::WithParamInterface<StepCase> {};

// The whole row is compared, so a step must show the right entry and frame as well as the right
// place. The sound log must stay empty, even where one tag leaves nowhere to go.
TEST_P(TagStepTest, NAndPShowTheTaggedImage) {
  const auto run = runViewerIn(folder, GetParam().keys);
  EXPECT_EQ(run.text(24), GetParam().row24);
  EXPECT_TRUE(run.platform->soundLog().empty());
}

// Leaves the viewer on frame 2 with the list at its last place. It is built from kTag and so must
// be defined after it.
const KeyScript kThreeTagsOnEntryOne = taggingFrames(3);

// In the second case N wraps from place 2 to 0, the first P wraps back to 2 and the second P steps
// to 1. From an untagged image P goes to the first tag just as N does, not to the last.
INSTANTIATE_TEST_SUITE_P(
    Steps, TagStepTest,
    ::testing::Values(
        StepCase{"NFromTheLastGoesToTheFirst", joined({kThreeTagsOnEntryOne, pressing({kNext})}),
                 statusRow("Type: 1/4  Frame: 0/2", "Tag:00/02")},
        StepCase{"PFromTheFirstGoesToTheLast", joined({kThreeTagsOnEntryOne, pressing({kNext, kPrevious, kPrevious})}),
                 statusRow("Type: 1/4  Frame: 1/2", "Tag:01/02")},
        StepCase{"PWrapsRoundToTheLast", joined({kThreeTagsOnEntryOne, pressing({keys::home, kPrevious})}),
                 statusRow("Type: 1/4  Frame: 2/2", "Tag:02/02")},
        StepCase{"NFromAnUntaggedImageGoesToTheFirst", joined({kThreeTagsOnEntryOne, pressing({kNextType, kNext})}),
                 statusRow("Type: 1/4  Frame: 0/2", "Tag:00/02")},
        StepCase{"PFromAnUntaggedImageGoesToTheFirst", joined({kThreeTagsOnEntryOne, pressing({kNextType, kPrevious})}),
                 statusRow("Type: 1/4  Frame: 0/2", "Tag:00/02")},
        // Frame 4 lies beyond the last frame of entry 1, shown before.
        StepCase{"NToAnotherEntryKeepsTheTagsFrame", pressing({kNextType, keys::end, kTag, kPreviousType, kTag, kNext}),
                 statusRow("Type: 2/4  Frame: 4/4", "Tag:00/01")},
        StepCase{"WithOneTagNAndPDoNothing", pressing({kTag, keys::right, kNext, kPrevious}),
                 statusRow("Type: 1/4  Frame: 1/2", "")}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST_F(TagListTest, NAndPWithNoTagsOnlySoundTheTone) {
  const auto before = runViewerIn(folder);
  // The list is empty, so each key sounds the low tone. The run without keys gives the revision
  // that start-up alone reaches; an equal one here means that the two keys changed no pixels.
  const auto run = runViewerIn(folder, pressing({kNext, kPrevious}));
  EXPECT_EQ(run.platform->soundLog(), (std::vector<std::string>{"37 1", "37 1"}));
  EXPECT_EQ(run.screen().pixelRevision(), before.screen().pixelRevision());
}

TEST_F(TagListTest, EErasesTheTagsWithTheHighToneAndWithNoTagsDoesNothing) {
  // N after E proves the list empty: it sounds the low tone and the viewer stays on frame 2.
  const auto erased = runViewerIn(folder, joined({kThreeTagsOnEntryOne, pressing({kErase, kNext})}));
  EXPECT_EQ(erased.platform->soundLog(), (std::vector<std::string>{"1000 1", "37 1"}));
  EXPECT_EQ(erased.text(24), statusRow("Type: 1/4  Frame: 2/2", ""));

  const auto before = runViewerIn(folder);
  const auto nothing = runViewerIn(folder, pressing({kErase, KeyPress::character('E')}));
  EXPECT_TRUE(nothing.platform->soundLog().empty());
  EXPECT_EQ(nothing.screen().pixelRevision(), before.screen().pixelRevision());
}

// Tags hold numbers only: after F they name the same entry and frame of the
// archive now open.
TEST_F(TagListTest, TagsStayAcrossAChangeOfArchive) {
  const KeyScript toGumps = pressing({KeyPress::character('f'), KeyPress::character('2')});
  // The first tag is entry 1, frame 1, and the second is in entry 2. N then goes to the first,
  // whose frame count is now that of the gumps: 1/1 where the shapes had 1/2.
  const auto run =
      runViewerIn(folder, joined({pressing({keys::right, kTag, kNextType, kTag}), toGumps, pressing({kNext})}));
  EXPECT_EQ(run.text(24), statusRow("Type: 1/3  Frame: 1/1", "Tag:00/01"));
  EXPECT_EQ(run.pixel(3, 2), 91);  // frame 1 of the gump, two pixels wide, at the gumps' origin
}

struct MissingCase {
  std::string name;
  KeyScript tagging;
  std::string row24;
};

void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }

class MissingTagTest : public TagListTest, public ::testing::WithParamInterface<MissingCase> {};

// A tag may name an entry or frame the archive now open does not have: it is
// shown as an empty view of its own numbers, and nothing of another entry.
TEST_P(MissingTagTest, ATagTheArchiveDoesNotHaveShowsAnEmptyView) {
  const KeyScript toGumps = pressing({KeyPress::character('F'), KeyPress::character('2')});
  const KeyScript lines = pressing({KeyPress::character('c')});
  // A second tag, on an image of the gumps, to step back from.
  const KeyScript tagged = joined({GetParam().tagging, toGumps, pressing({kTag})});
  // The tag set in the gumps is the last in the list, so P from it reaches the last tag made by
  // the case: with 51 of those, place 50 of 51.
  const auto run = runViewerIn(folder, joined({tagged, lines, pressing({kPrevious})}));
  EXPECT_EQ(run.text(24), GetParam().row24);
  EXPECT_EQ(run.trimmedText(25), "Size: 0x0" + std::string(20, ' ') + "F1 for help");
  // The background and the centre lines at the gumps' origin, and no frame.
  for (int y = 1; y <= 181; ++y) {
    // These ranges are the inside of the view, without its one-pixel outline.
    for (int x = 1; x <= 318; ++x) {
      ASSERT_EQ(run.pixel(x, y), x == 2 || y == 2 ? 15 : 255) << x << "," << y;
    }
  }
  // The information panel and stepping on from there work as on any image.
  const auto on =
      runViewerIn(folder, joined({tagged, pressing({kPrevious, KeyPress::character('i'), keys::enter, keys::right})}));
  EXPECT_EQ(on.trimmedText(24).substr(0, 9), "Type: 1/3");
}

// The number after the slash is the last one the gumps have, not a count. An entry that is absent
// or empty has no frames, so its last frame is -1; entry 2 has three, so frame 4 is shown as 4/2.
INSTANTIATE_TEST_SUITE_P(Missing, MissingTagTest,
                         ::testing::Values(MissingCase{"AnEntryBeyondTheLast",
                                                       joined({pressing({kNextType, kNextType, kNextType}),
                                                               taggingFrames(51)}),
                                                       statusRow("Type: 4/3  Frame: 50/-1", "Tag:50/51")},
                                           MissingCase{"AnEntryWithoutData", pressing({kNextType, kNextType, kTag}),
                                                       statusRow("Type: 3/3  Frame: 0/-1", "Tag:00/01")},
                                           MissingCase{"AFrameBeyondTheLast", pressing({kNextType, keys::end, kTag}),
                                                       statusRow("Type: 2/3  Frame: 4/2", "Tag:00/01")}),
                         [](const ::testing::TestParamInfo<MissingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qzgfx

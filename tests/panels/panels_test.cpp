#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "panels/help_panel.h"
#include "platform/headless/headless_platform.h"
#include "platform/screen_text.h"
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
using fixtures::solidFrame;
using fixtures::testPalette;

const KeyPress kHelp = keys::f1;
const KeyPress kInfo = KeyPress::character('i');
const KeyPress kPicker = KeyPress::character('b');
const KeyPress kMenu = KeyPress::character('F');

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writePalette(testPalette());
    // A frame large enough to reach into the status rows, so that the panels
    // also cover pixels of the frame and of the status rows.
    EncodedShape shape;
    shape.frames.push_back(solidFrame(200, 190, 77, Compression::Rle, 100, 170));
    shape.frames.push_back(solidFrame(1, 1, 78));
    folder.writeArchive("QZSHAPES.FLX", {std::nullopt, shape, countingShape(3, 40)});
    folder.writeArchive("QZGUMPS.FLX", {std::nullopt, std::nullopt, countingShape(2, 90), countingShape(1, 60)});
  }

  GameFolder folder;
};

struct ClosingCase {
  std::string name;
  std::vector<KeyPress> keys;
};

void PrintTo(const ClosingCase& c, std::ostream* out) { *out << c.name; }

class PanelClosingTest : public PanelTest, public ::testing::WithParamInterface<ClosingCase> {};

// Every panel gives back the screen exactly, status rows included, and its
// closing key does nothing else: Esc does not quit and an arrow moves nothing.
TEST_P(PanelClosingTest, GivesBackTheScreenPixelForPixel) {
  const auto before = runViewerIn(folder);
  KeyScript script;
  for (const KeyPress key : GetParam().keys) script.push_back({key, 0});
  const auto after = runViewerIn(folder, script);
  EXPECT_TRUE(after.platform->keysRanOut());
  EXPECT_EQ(after.screen().pixels(), before.screen().pixels());
  EXPECT_EQ(after.trimmedText(24), "Type: 1/2  Frame: 0/1");
}

INSTANTIATE_TEST_SUITE_P(
    Panels, PanelClosingTest,
    ::testing::Values(
        ClosingCase{"HelpClosedByEsc", {kHelp, keys::escape}}, ClosingCase{"HelpClosedByAnArrow", {kHelp, keys::right}},
        ClosingCase{"HelpClosedByF1", {kHelp, kHelp}},
        ClosingCase{"HelpClosedByALetter", {kHelp, KeyPress::character('c')}},
        ClosingCase{"HelpStaysOpenAsTheWheelTurns", {kHelp, keys::wheelDown, keys::wheelUp, keys::escape}},
        ClosingCase{"InfoClosedByEsc", {kInfo, keys::escape}},
        ClosingCase{"InfoClosedByAnArrow", {KeyPress::character('I'), keys::left}},
        ClosingCase{"PickerClosedByEsc", {kPicker, keys::escape}},
        ClosingCase{"PickerMovedThenEsc", {kPicker, keys::left, keys::up, keys::home, keys::escape}},
        ClosingCase{"PickerEnterOnTheSameColour", {KeyPress::character('B'), keys::enter}},
        ClosingCase{"MenuClosedByEsc", {kMenu, keys::escape}},
        ClosingCase{"MenuStaysOpenAsTheWheelTurns", {kMenu, keys::wheelDown, keys::escape}},
        ClosingCase{"MenuIgnoresOtherKeys",
                    {kMenu, KeyPress::character('4'), KeyPress::character('x'), keys::enter, keys::left, keys::escape}},
        ClosingCase{"MenuOnTheArchiveAlreadyOpen", {KeyPress::character('f'), KeyPress::character('1')}}),
    [](const ::testing::TestParamInfo<ClosingCase>& info) { return info.param.name; });

// Closing without a change of state costs the restore alone: the frame is
// not drawn again.
TEST_F(PanelTest, ClosingWithoutAChangeDrawsNoFrame) {
  const auto esc = runViewerIn(folder, pressing({kPicker, keys::escape}));
  const auto sameColour = runViewerIn(folder, pressing({kPicker, keys::enter}));
  EXPECT_EQ(sameColour.screen().pixelRevision(), esc.screen().pixelRevision());
  const auto menuEsc = runViewerIn(folder, pressing({kMenu, keys::escape}));
  const auto sameArchive = runViewerIn(folder, pressing({kMenu, KeyPress::character('1')}));
  EXPECT_EQ(sameArchive.screen().pixelRevision(), menuEsc.screen().pixelRevision());
}

TEST_F(PanelTest, HelpListsEveryKeyAtItsRowAndColumn) {
  const auto run = runViewerIn(folder, pressing({kHelp}));
  const std::vector<std::string> expected = {
      "       QZGFX 1.0        ", " Graphics viewer for QZ ",           "Shapes, gumps and fonts ",
      "F1    Help              ", "\u2190 \u2192   Change frame      ", "[ ]   Change type       ",
      "Home  First frame       ", "End   Last frame        ",           "F2    Go to type        ",
      "F3    Go to frame       ", "C     Centre lines      ",           "B     Bgnd colour       ",
      "F     Change file       ", "I     More info         ",           "A     Save area box     ",
      "D     Define save area  ", "S     Save as BMP       ",           "T     Tag/Untag         ",
      "N     Next tag          ", "P     Previous tag      ",           "E     Erase all tags    ",
      "V     Save tagged images", "Esc   Quit              ",
  };
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(run.textAt(row, 9, 24), expected[row - 2]) << "row " << row;
  // The titles in colour 12, the keys in colour 15, on the cleared body.
  EXPECT_EQ(run.pixel(126, 8 + 2), 12);  // the Q of QZGFX
  EXPECT_EQ(run.pixel(65, 32 + 1), 15);  // the F of F1
  EXPECT_EQ(run.pixel(63, 7), 0);
  EXPECT_EQ(run.pixel(62, 6), 15);
}

// The room the key table is held to is the panel's: as many lines as it
// says, each as wide as it says, stand in the box under the titles, and the
// last on row 24 leaves the screen unscrolled; the box's outline follows
// the last character of each.
TEST(HelpPanelTest, HoldsAsManyLinesOfAsManyCharactersAsItsRoomSays) {
  // No keys: the panel's wait finds them run out, and the screen is kept as the panel shows it.
  HeadlessPlatform platform;
  platform.display().enterGraphicsMode();
  RegionBuffer buffer{};
  ModalLoop keys(platform);
  ModalScreen screen{platform.display(), buffer, keys};
  std::vector<std::string> lines(kHelpPanelKeyRows, std::string(kHelpPanelLineColumns - 1, 'W'));
  for (int line = 0; line < kHelpPanelKeyRows; ++line) lines[line] += static_cast<char>('a' + line);
  const std::vector<std::string_view> shownLines(lines.begin(), lines.end());
  HelpPanel(screen, shownLines);
  const Display& shown = platform.finalScreen();
  // Unscrolled: the title is still on its row.
  EXPECT_NE(screenTextRow(shown, 2).find("QZGFX 1.0"), std::string::npos);
  for (int line = 0; line < kHelpPanelKeyRows; ++line) {
    std::string cells;
    for (int column = 9; column <= 9 + kHelpPanelLineColumns; ++column)
      cells += static_cast<char>(readGraphicsCell(shown, 5 + line, column).value_or('?'));
    EXPECT_EQ(cells, lines[line] + "?") << "row " << 5 + line;
  }
  EXPECT_EQ(shown.pixel(256, 100), 15);
  EXPECT_EQ(shown.pixel(100, 192), 15);
}

TEST_F(PanelTest, InfoShowsTheFactsOfTheFrameWithNegativeCoordinates) {
  // A 1x1 frame whose offsets put it left of and above the screen.
  const EncodedFrame tiny = solidFrame(1, 1, 50, Compression::Rle, 200, 170);
  std::vector<EncodedEntry> entries(40);
  entries[33] = EncodedShape{{tiny}};
  const ArchiveLayout layout = folder.writeArchive("QZSHAPES.FLX", entries);
  const auto run = runViewerIn(folder, pressing({kInfo}));
  std::size_t frameBytes = 18 + 2 * tiny.rows.size();
  for (const auto& row : tiny.rows) frameBytes += row.size();
  const std::uint32_t entryStart = layout.entries[33].offset + 1;
  const std::vector<std::string> expected = {
      "File: QZSHAPES.FLX",
      "Type: 33/39",
      "Frame: 0/0",
      "Image size: 1x1",
      "Offset: 200,170",
      "Coordinates: -40,-12 to -40,-12",
      "Type pos: " + std::to_string(entryStart),
      "Type size: " + std::to_string(layout.entries[33].size) + " bytes",
      "Frame pos: " + std::to_string(entryStart + layout.entries[33].frameOffsets[0]),
      "Frame size: " + std::to_string(frameBytes) + " bytes",
      "Compression: RLE",
  };
  for (int row = 8; row <= 18; ++row) {
    const std::string& line = expected[row - 8];
    // Every label's colon stands in column 16, and the body is blank in front of it.
    const int column = 16 - static_cast<int>(line.find(':'));
    EXPECT_EQ(run.textAt(row, 5, column - 5), std::string(column - 5, ' ')) << "row " << row;
    EXPECT_EQ(run.textAt(row, column, static_cast<int>(line.size())), line) << "row " << row;
  }
}

TEST_F(PanelTest, InfoCutsALineThatWouldRunPastThePanel) {
  folder.writeArchive("QZSHAPES.FLX", {EncodedShape{{solidFrame(2, 2, 50, Compression::Normal, -20000, -30000)}}});
  const auto before = runViewerIn(folder);
  const auto open = runViewerIn(folder, pressing({kInfo}));
  EXPECT_EQ(open.textAt(13, 5, 32), "Coordinates: 20160,30158 to 2016");
  EXPECT_EQ(open.textAt(12, 10, 21), "Offset: -20000,-30000");
  const auto closed = runViewerIn(folder, pressing({kInfo, keys::enter}));
  EXPECT_EQ(closed.screen().pixels(), before.screen().pixels());
}

TEST_F(PanelTest, InfoOfAShapeWithOneFrameAndAnArchiveWithOneEntry) {
  folder.writeArchive("QZSHAPES.FLX", {EncodedShape{{solidFrame(3, 2, 50, Compression::Normal, 1, 1)}}});
  const auto run = runViewerIn(folder, pressing({kInfo}));
  EXPECT_EQ(run.textAt(9, 12, 10), "Type: 0/0 ");
  EXPECT_EQ(run.textAt(10, 11, 11), "Frame: 0/0 ");
  EXPECT_EQ(run.textAt(13, 5, 32), "Coordinates: 159,157 to 161,158 ");
  EXPECT_EQ(run.textAt(18, 5, 20), "Compression: Normal ");
}

TEST_F(PanelTest, TheMenuListsTheThreeArchives) {
  const auto run = runViewerIn(folder, pressing({kMenu}));
  EXPECT_EQ(run.textAt(11, 13, 15), "Select new file");
  EXPECT_EQ(run.textAt(12, 13, 15), std::string(15, ' '));
  EXPECT_EQ(run.textAt(13, 13, 15), "1. QZSHAPES.FLX");
  EXPECT_EQ(run.textAt(14, 13, 15), "2. QZGUMPS.FLX ");
  EXPECT_EQ(run.textAt(15, 13, 15), "3. QZFONTS.FLX ");
}

TEST_F(PanelTest, AnotherArchiveOpensAtItsFirstImageWithItsOrigin) {
  const auto run = runViewerIn(folder, pressing({kMenu, KeyPress::character('2'), KeyPress::character('c')}));
  EXPECT_EQ(run.trimmedText(24), "Type: 2/3  Frame: 0/1");
  EXPECT_EQ(run.pixel(2, 2), 90);  // the frame's origin at (2, 2), over the lines
  EXPECT_EQ(run.pixel(2, 100), 15);
  EXPECT_EQ(run.pixel(100, 2), 15);
  const auto info = runViewerIn(folder, pressing({kMenu, KeyPress::character('2'), kInfo}));
  EXPECT_EQ(info.textAt(8, 12, 17), "File: QZGUMPS.FLX");
}

// Choosing an archive that is not there keeps the one shown, with its tags.
TEST_F(PanelTest, AMissingArchiveIsRefusedAndTheShownOneStays) {
  const KeyScript choosing = pressing({keys::right, KeyPress::character('t'), kMenu, KeyPress::character('3')});
  const auto refused = runViewerIn(folder, choosing);
  EXPECT_EQ(refused.exitStatus, 0);
  EXPECT_EQ(refused.platform->soundLog(), std::vector<std::string>{"bell"});
  EXPECT_EQ(refused.trimmedText(24), "Cannot open STATIC\\QZFONTS.FLX");
  EXPECT_TRUE(cellHasColour(refused.screen(), 24, 1, 12));
  EXPECT_EQ(refused.trimmedText(25), "");

  const auto after = runViewerIn(folder, joined({choosing, pressing({keys::enter})}));
  EXPECT_EQ(after.trimmedText(24), "Type: 1/2  Frame: 1/1" + std::string(10, ' ') + "Tag:00/00");
  const auto shown = runViewerIn(folder, pressing({keys::right, KeyPress::character('t')}));
  EXPECT_EQ(after.screen().pixels(), shown.screen().pixels());
}

// The back end hears of each archive once it is open and shown; one the
// menu refuses is not shown.
TEST_F(PanelTest, TheBackEndHearsOfEachArchiveShown) {
  const auto run = runViewerIn(folder, pressing({kMenu, KeyPress::character('2'), kMenu, KeyPress::character('3'),
                                                 keys::enter, kMenu, KeyPress::character('1')}));
  EXPECT_EQ(run.trimmedText(24), "Type: 1/2  Frame: 0/1");
  EXPECT_EQ(run.platform->archivesShown(), (std::vector<std::string>{"QZSHAPES", "QZGUMPS", "QZSHAPES"}));
}

// A closed window inside any modal loop ends the program at once, as Esc in
// the key loop does.
class ClosedInsideTest : public PanelTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosedInsideTest, EndsTheProgramWithTheTitleLines) {
  KeyScript script;
  for (const KeyPress key : GetParam().keys) script.push_back({key, 0});
  script.push_back({KeyPress::closeRequest(), 0});
  script.push_back({keys::right, 0});
  const auto run = runViewerIn(folder, script);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_FALSE(run.platform->keysRanOut());
  EXPECT_EQ(run.screen().mode(), ScreenMode::Text);
  EXPECT_EQ(run.trimmedText(1), "QZGFX 1.0 - graphics viewer for QZ");
}

INSTANTIATE_TEST_SUITE_P(Loops, ClosedInsideTest,
                         ::testing::Values(ClosingCase{"Help", {kHelp}}, ClosingCase{"Info", {kInfo}},
                                           ClosingCase{"Picker", {kPicker, keys::left}},
                                           ClosingCase{"Menu", {kMenu, KeyPress::character('x')}},
                                           ClosingCase{"GoToType", {keys::f2, KeyPress::character('2')}},
                                           ClosingCase{"GoToFrame", {keys::f3}}),
                         [](const ::testing::TestParamInfo<ClosingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qzgfx

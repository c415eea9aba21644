/*
 * Covers the reading of one typed item and the prompt on the status rows where such a line is
 * typed. The table cases call readTextItem directly. The prompt tests put a palette and a shape
 * archive into a scratch folder, run the whole viewer there over a list of keys and look at the
 * screen it ends with. A run that stops without Enter therefore shows the prompt still open, while
 * one that ends with Enter shows the answer to the line.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "panels/text_item.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::countingShape;
using fixtures::GameFolder;
using fixtures::joined;
using fixtures::pressing;
using fixtures::runViewerIn;
using fixtures::testPalette;
using fixtures::typing;

// An empty item and no item differ: "" is a valid blank answer, while nullopt means that the line
// is refused.
struct ItemCase {
  std::string line;
  std::optional<std::string> item;
};

// The quotes keep blank lines and outer spaces visible when googletest prints a failing case.
void PrintTo(const ItemCase& c, std::ostream* out) { *out << '"' << c.line << '"'; }

class TextItemTest : public ::testing::TestWithParam<ItemCase> {};

TEST_P(TextItemTest, ReadsTheOneItemOfTheLine) { EXPECT_EQ(readTextItem(GetParam().line), GetParam().item); }

// Plain text loses its outer spaces, while quoted text keeps everything between its quotes, commas
// included, and runs to the end of the line if no closing quote comes. A comma outside quotes, or
// anything but spaces after the closing quote, refuses the line. A quote that does not come first
// is an ordinary character, as in a"b.
INSTANTIATE_TEST_SUITE_P(Lines, TextItemTest,
                         ::testing::Values(ItemCase{"", ""}, ItemCase{"    ", ""}, ItemCase{"  12  ", "12"},
                                           ItemCase{"PIC", "PIC"}, ItemCase{"two words", "two words"},
                                           ItemCase{"\"  a, b  \"", "  a, b  "},
                                           ItemCase{"\"open to the end ", "open to the end "},
                                           ItemCase{"  \"quoted\"   ", "quoted"}, ItemCase{"\"\"", ""},
                                           ItemCase{"a,b", std::nullopt}, ItemCase{"a ,", std::nullopt},
                                           ItemCase{",", std::nullopt}, ItemCase{"\"x\" y", std::nullopt},
                                           ItemCase{"\"x\",", std::nullopt}, ItemCase{"a\"b", "a\"b"}));

class StatusPromptTest : public ::testing::Test {
 protected:
  // The folder must be filled before a test starts the viewer in it. Entries are numbered from 0,
  // so twenty of them give the 19 in "Type: 7/19".
  void SetUp() override {
    folder.writePalette(testPalette());
    std::vector<EncodedEntry> entries(20);
    for (int entry = 0; entry < 20; ++entry) entries[entry] = countingShape(3, 40 + entry);
    folder.writeArchive("QZSHAPES.FLX", entries);
  }

  GameFolder folder;
};

TEST_F(StatusPromptTest, AsksBehindThePromptOnAClearedStatusRow) {
  const auto run = runViewerIn(folder, joined({pressing({keys::f2}), typing("1x")}));
  // The prompt takes 19 cells and the typed text 2, so 19 spaces fill the row of 40.
  EXPECT_EQ(run.text(24), "Go to type number: 1x" + std::string(19, ' '));
  EXPECT_EQ(run.text(25), std::string(40, ' '));
  // Text rows are 8 pixels high, so y 184 is the top of row 24: (24 - 1) * 8.
  EXPECT_EQ(run.pixel(0, 184), 0);
}

TEST_F(StatusPromptTest, BackspaceAndEscEditTheLine) {
  // Backspace turns 123 into 12 and the 4 makes it 124. Delete, Left and Tab must then leave the
  // line as it is.
  const auto run = runViewerIn(folder, joined({pressing({keys::f2}), typing("123"), pressing({keys::backspace}),
                                               typing("4"), pressing({keys::deleteKey, keys::left, keys::tab})}));
  EXPECT_EQ(run.trimmedText(24), "Go to type number: 124");
  // Esc empties the line but keeps the prompt open: the 7 and Enter still reach it, and nothing of
  // the 99 is left.
  const auto cleared = runViewerIn(folder, joined({pressing({keys::f2}), typing("99"), pressing({keys::escape}),
                                                   typing("7"), pressing({keys::enter})}));
  EXPECT_EQ(cleared.trimmedText(24), "Type: 7/19  Frame: 0/2");
}

// A refused line is asked for again on the status rows alone: the view above
// them never moves.
TEST_F(StatusPromptTest, ARefusedLineSaysRedoFromStartAndAsksAgain) {
  // A run without keys gives the picture that the refused run is compared with.
  const auto before = runViewerIn(folder);
  const auto refused = runViewerIn(folder, joined({pressing({keys::f2}), typing("1,2"), pressing({keys::enter})}));
  EXPECT_EQ(refused.trimmedText(24), "Go to type number:");
  EXPECT_EQ(refused.trimmedText(25), "Redo from start");
  // The 184 lines above the status rows are text rows 1 to 23. ASSERT stops at the first pixel
  // that differs, so a moved view does not report thousands of them.
  for (int y = 0; y < 184; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(refused.pixel(x, y), before.pixel(x, y)) << x << "," << y;
  // The same prompt takes a good line after the refused one, without a second F2.
  const auto again = runViewerIn(folder, joined({pressing({keys::f2}), typing("1,2"), pressing({keys::enter}),
                                                 typing("3"), pressing({keys::enter})}));
  EXPECT_EQ(again.trimmedText(24), "Type: 3/19  Frame: 0/2");
}

TEST_F(StatusPromptTest, ALongLineRunsOnIntoRowTwentyFiveAndThenShowsItsEnd) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  // Of the 52 letters, 21 fit behind the 19 cells of the prompt. The other 31, five of the first
  // alphabet and all of the second, go on row 25.
  const auto twoRows = runViewerIn(folder, joined({pressing({keys::f2}), typing(letters + letters)}));
  EXPECT_EQ(twoRows.text(24), "Go to type number: " + letters.substr(0, 21));
  EXPECT_EQ(twoRows.trimmedText(25), letters.substr(21) + letters);

  std::string line;
  for (int i = 0; i < 300; ++i) line += static_cast<char>('a' + i % 26);
  const auto full = runViewerIn(folder, joined({pressing({keys::f2}), typing(line)}));
  // 255 characters are kept; each one more is refused with the bell.
  EXPECT_EQ(std::count(full.platform->soundLog().begin(), full.platform->soundLog().end(), "bell"), 45);
  const std::string kept = line.substr(0, 255);
  // The two rows have 80 cells. The prompt takes 19 and the last 60 kept characters follow it,
  // which makes 79, so the last cell of row 25 stays blank.
  const std::string shown = "Go to type number: " + kept.substr(255 - 60);
  EXPECT_EQ(full.text(24), shown.substr(0, 40));
  EXPECT_EQ(full.text(25), shown.substr(40) + " ");
}

}  // namespace
}  // namespace qzgfx

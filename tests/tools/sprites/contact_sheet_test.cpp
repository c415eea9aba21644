/*
 * Draws contact sheets from small made-up archives and reads the pictures back to check what can
 * be seen on them. Most frames are solid blocks in a colour of their own, so finding a colour on
 * the sheet finds its frame, and the offsets from that corner check size, gaps and label. The
 * Sheet class does this searching, and compares labels pixel by pixel with the screen font.
 * Further tests cover splitting into pages, progress lines, threads, failed writes and the choice
 * between indexed and RGB pictures.
 */
#include "sprites/contact_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "common/utf8_paths.h"
#include "demo/demo_art.h"
#include "demo/demo_palette.h"
#include "platform/glyphs.h"
#include "sprites/progress.h"
#include "sprites_fixture.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::distinctPalette;
using fixtures::fileBytes;
using fixtures::GameFolder;
using fixtures::joinedName;
using fixtures::runSpritesIn;

constexpr RgbColour kLabelColour{230, 230, 230};

// The default of -1 means not found, so tests check y >= 0 before they use a point.
struct Point {
  int x = -1;
  int y = -1;
};

// A read-only view of a decoded sheet, four bytes to a pixel. It does not check coordinates:
// callers must keep them inside the picture.
class Sheet {
 public:
  explicit Sheet(fixtures::RgbaPicture picture) : picture_(std::move(picture)) {}

  int width() const { return picture_.width; }
  int height() const { return picture_.height; }
  RgbColour at(int x, int y) const {
    // The cast comes before the multiplication, so the offset is computed in size_t. The alpha
    // byte, the fourth, is not looked at.
    const std::uint8_t* pixel = picture_.pixels.data() + 4 * (static_cast<std::size_t>(y) * picture_.width + x);
    return {pixel[0], pixel[1], pixel[2]};
  }
  bool is(int x, int y, const RgbColour& colour) const { return at(x, y) == colour; }
  // The first pixel of a colour, row by row from the top.
  Point find(const RgbColour& colour) const {
    // For a solid frame in a colour used nowhere else, the first match is the frame's top left
    // corner.
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x)
        if (is(x, y, colour)) return {x, y};
    return {};
  }
  // Whether text in the screen font, in one colour, begins at (left, top).
  bool showsText(int left, int top, std::string_view text, const RgbColour& colour) const {
    for (std::size_t at = 0; at < text.size(); ++at) {
      // The cast to an unsigned byte keeps characters above 127 from becoming negative indices.
      const Glyph& glyph = kGlyphSet.glyphs[static_cast<std::uint8_t>(text[at])];
      for (int row = 0; row < kCellSize; ++row)
        for (int column = 0; column < kCellSize; ++column) {
          // The highest bit of a glyph row is its leftmost pixel.
          const bool set = (glyph[row] & (0x80 >> column)) != 0;
          // Unset pixels must differ from the colour as well, so a solid block in the label colour
          // does not pass as text. The whole text must fit inside the picture, as each cell is
          // read in full unless a mismatch ends it.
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
  // Entry 0 is a 4x3 frame with one hole at (1, 1), entry 1 is empty, and entry 2 has two frames,
  // 1700x2 and 2x2.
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
  // The far corner of the wide frame: 1700 columns and 2 rows end at offset (1699, 1).
  EXPECT_TRUE(sheet.is(wide.x + 1699, wide.y + 1, colours[40]));

  // The hole in the first frame, where the sheet's background must show through.
  const RgbColour checker = sheet.at(first.x + 1, first.y + 1);
  EXPECT_FALSE(sheet.is(first.x + 1, first.y + 1, colours[30]));
  EXPECT_EQ(checker.red, checker.green);  // a grey of the checkerboard
  EXPECT_EQ(checker.green, checker.blue);

  // The labels stand under their frames, in the screen font.
  auto labelledUnder = [&sheet](Point frame, int frameHeight, std::string_view label) {
    // Accepts a gap of 0 to 4 rows between frame and label; the tests of pages and colours below
    // hold it to exactly 2.
    for (int gap = 0; gap <= 4; ++gap)
      if (sheet.showsText(frame.x, frame.y + frameHeight + gap, label, kLabelColour)) return true;
    return false;
  };
  EXPECT_TRUE(labelledUnder(first, 3, "0:0"));
  // Labels give entry and frame as the archive numbers them, so the empty entry 1 leaves a jump
  // from 0:0 to 2:0.
  EXPECT_TRUE(labelledUnder(wide, 2, "2:0"));
  EXPECT_TRUE(labelledUnder(last, 2, "2:1"));
}

// A frame record that several frames share, in one shape, across shapes and
// in entries that share a shape, is drawn once with the count of the others.
TEST(ContactSheetTest, ARecordSharedByManyFramesIsDrawnOnceAndSaysHowManyMoreShowIt) {
  GameFolder game;
  for (fixtures::DamagedArchive& damaged : fixtures::damagedArchives()) {
    // Of the shared set of damaged archives, just this one is written into the game folder.
    if (damaged.name != "SharedRecords") continue;
    game.writePalette(damaged.palette);
    game.writeFile("STATIC/QZSHAPES.FLX", damaged.bytes);
  }
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "sheet", "sheet.png"}).status, 0);
  const auto picture = fixtures::readRgbaPicture(game.path() / "sheet.png");
  ASSERT_TRUE(picture);
  const Sheet sheet(*picture);
  auto shownAnywhere = [&sheet](std::string_view label) {
    // Tries each position, with bounds that keep the whole label inside the picture, as showsText
    // needs.
    for (int y = 0; y + kCellSize <= sheet.height(); ++y)
      for (int x = 0; x + static_cast<int>(label.size()) * kCellSize <= sheet.width(); ++x)
        if (sheet.showsText(x, y, label, kLabelColour)) return true;
    return false;
  };
  // Entry 0's frame, the five frames of entry 1 and the ten of entries 2 and 3, which are entry 1 again.
  EXPECT_TRUE(shownAnywhere("0:0 +15"));
  EXPECT_TRUE(shownAnywhere("4:0"));
  // Entry 1 shows the record already drawn for 0:0, so it gets no label of its own.
  EXPECT_FALSE(shownAnywhere("1:0"));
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
  // The lower bound fails a sheet that breaks its rows too early, the upper one a sheet that
  // breaks them too late.
  EXPECT_GE(picture->width, 1400);
  // The demo's frames and the sheet's own colours come to fewer than a palette holds.
  EXPECT_TRUE(picture->indexed);
  EXPECT_NE(run.errors.find("contact sheet of " + joinedName({"STATIC", "QZSHAPES.FLX"}) + " written to sheet.png"),
            std::string::npos);
}

// Entries of one frame each, 60x100 in a colour of its own (the entry's
// number), at three times their size: they take several pages.
class ContactSheetPagesTest : public ::testing::Test {
 protected:
  // Each entry is drawn in the colour of its own number, so this must stay within the 256 colours
  // of a palette.
  static constexpr int kEntries = 250;
  // A frame becomes 180x300. A page of at most 1600x2400 has room for 8 across and, with labels, 7
  // down, or 56 in all, so 250 entries need at least 5 pages.
  static constexpr int kScale = 3;

  void SetUp() override {
    game.writePalette(distinctPalette());
    std::vector<EncodedEntry> entries;
    entries.reserve(kEntries);
    for (int entry = 0; entry < kEntries; ++entry)
      entries.emplace_back(EncodedShape{{fixtures::solidFrame(60, 100, entry)}});
    game.writeArchive("QZSHAPES.FLX", entries);
    for (const char* folder : {"out", "one", "many"}) std::filesystem::create_directory(game.path() / folder);
  }

  std::vector<std::filesystem::path> pagesIn(const std::filesystem::path& folder) const {
    std::vector<std::filesystem::path> pages;
    // Looks at the name alone, so a folder called something.png is listed too; the test of failed
    // writes counts on that.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".png") pages.push_back(entry.path().filename());
    // directory_iterator gives no fixed order. The page numbers are padded with zeros, so sorting
    // by name puts the pages in order.
    std::sort(pages.begin(), pages.end());
    return pages;
  }

  GameFolder game;
};

// Every page holds whole frames, drawn three times as large, the entries in
// order from page to page.
TEST_F(ContactSheetPagesTest, ASheetOfManyFramesComesOnNumberedPagesOfWholeFramesInEntryOrder) {
  const fixtures::SpritesRun run =
      runSpritesIn(game.path(), {"sheet", "--scale", std::to_string(kScale), "--jobs", "4", "out/sheet.png"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<std::filesystem::path> pages = pagesIn(game.path() / "out");
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(pages.front(), "sheet-001.png");
  // The page number has three digits: 5 pages end in 005 and 12 in 012. The expression holds up to
  // 99 pages.
  EXPECT_EQ(pages.back(),
            "sheet-" + std::string(pages.size() < 10 ? "00" : "0") + std::to_string(pages.size()) + ".png");
  EXPECT_NE(
      run.errors.find("written to " + joinedName({"out", "sheet-001.png"}) + " to " +
                      joinedName({"out", utf8Name(pages.back())}) + " (" + std::to_string(pages.size()) + " pages)"),
      std::string::npos)
      << run.errors;
  const auto colours = widenedPalette(distinctPalette());
  // Runs on across the pages and is never reset, which is how the order from page to page is
  // checked.
  int nextEntry = 0;
  for (const std::filesystem::path& name : pages) {
    SCOPED_TRACE(name.string());
    const auto picture = fixtures::readRgbaPicture(game.path() / "out" / name);
    ASSERT_TRUE(picture);
    const Sheet sheet(*picture);
    EXPECT_LE(sheet.width(), 1600);
    EXPECT_LE(sheet.height(), 2400);
    // The frames on this page, in reading order: each whole, at its scale, labelled under it.
    for (;;) {
      if (nextEntry == kEntries) break;
      const Point corner = sheet.find(colours[nextEntry]);
      // The entry is not on this page, so the next page is searched for the same one. An entry
      // missing from the sheet would hold the count here and fail the comparison after the loop.
      if (corner.y < 0) break;
      // The last pixel of the enlarged frame, at offset (179, 299); the check after it shows that
      // the frame is no wider than 180.
      EXPECT_TRUE(sheet.is(corner.x + 60 * kScale - 1, corner.y + 100 * kScale - 1, colours[nextEntry]));
      EXPECT_FALSE(sheet.is(corner.x + 60 * kScale, corner.y, colours[nextEntry]));
      EXPECT_TRUE(
          sheet.showsText(corner.x, corner.y + 100 * kScale + 2, std::to_string(nextEntry) + ":0", kLabelColour));
      ++nextEntry;
    }
  }
  EXPECT_EQ(nextEntry, kEntries);
}

// Every entry is counted once, as the page that ends it is written.
TEST_F(ContactSheetPagesTest, TheProgressCountsEachEntryOnceAcrossThePages) {
  std::ostringstream errors;
  // A zero interval, as the comparison below expects a line for each count from 1 to 250.
  sprites::Progress progress(errors, false, std::chrono::seconds(0));
  // writeContactSheet is called in this process with relative paths, so the test enters the game
  // folder itself.
  const fixtures::InFolder in(game.path());
  ASSERT_EQ(sprites::writeContactSheet({{}, "QZSHAPES", "out/sheet.png", kScale, 4}, progress, errors), 0)
      << errors.str();
  std::string expected;
  for (int done = 1; done <= kEntries; ++done)
    expected += "qzgfx-sprites: " + std::to_string(done) + " of " + std::to_string(kEntries) + " entries\n";
  const std::string said = errors.str();
  // Compares the start of the output, so the 250 lines must come first, in order and with nothing
  // between them.
  EXPECT_EQ(said.substr(0, expected.size()), expected);
  EXPECT_NE(said.find("written to " + joinedName({"out", "sheet-001.png"}) + " to " + joinedName({"out", "sheet-"})),
            std::string::npos)
      << said;
}

TEST_F(ContactSheetPagesTest, PagesDrawnOnManyThreadsAreThoseOfOne) {
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "sheet", "--scale", "3", "--jobs", "1", "one/s.png"}).status, 0);
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "sheet", "--scale", "3", "--jobs", "8", "many/s.png"}).status, 0);
  const std::vector<std::filesystem::path> pages = pagesIn(game.path() / "one");
  // Checks the names first, so the loop below compares files that exist in both folders.
  ASSERT_EQ(pagesIn(game.path() / "many"), pages);
  // Compares the files' bytes, not their pixels: nothing in a page may depend on the number of
  // threads or the order they finish in.
  for (const std::filesystem::path& name : pages)
    EXPECT_EQ(fileBytes(game.path() / "one" / name), fileBytes(game.path() / "many" / name)) << name;
}

TEST_F(ContactSheetPagesTest, ASheetThatCannotBeWrittenWholeLeavesNoPage) {
  // A folder with the name of the second page makes that page impossible to write as a file.
  std::filesystem::create_directories(game.path() / "out/sheet-002.png");
  const fixtures::SpritesRun run = runSpritesIn(game.path(), {"sheet", "--scale", "3", "out/sheet.png"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("qzgfx-sprites: cannot write " + joinedName({"out", "sheet-002.png"}) + "\n"),
            std::string::npos)
      << run.errors;
  // What remains is the folder made above. If the first page was written before the failure, it
  // must have been removed again.
  EXPECT_EQ(pagesIn(game.path() / "out"), std::vector<std::filesystem::path>{"sheet-002.png"});

  // Pages cannot be split over one stream, so the tool must refuse before it writes a byte to
  // standard output.
  const fixtures::SpritesRun piped = runSpritesIn(game.path(), {"sheet", "--scale", "3", "-"});
  EXPECT_EQ(piped.status, 1);
  EXPECT_NE(piped.errors.find("pages, and standard output holds one; give a file name"), std::string::npos)
      << piped.errors;
  EXPECT_EQ(piped.output, "");
}

// A page is written as indices into a palette of the colours it shows where
// they fit in one, the sheet's own six (background, labels, two pairs of
// squares) among them, and as RGB where they do not; a colour that the game
// palette holds twice takes one entry. Either way every frame shows its colours.
struct PageColoursCase {
  const char* name;
  Palette palette;
  int entriesUsed;
  bool indexed;
};

class ContactSheetColoursTest : public ::testing::TestWithParam<PageColoursCase> {};

TEST_P(ContactSheetColoursTest, APageOfFewerColoursThanAPaletteHoldsIsIndexedAndEveryFrameShowsItsColours) {
  const PageColoursCase& page = GetParam();
  GameFolder game;
  game.writePalette(page.palette);
  std::vector<EncodedEntry> entries;
  FrameImage withGaps(8, 8);
  // Sets the pixels where x + y is even; the others stay transparent, as a new FrameImage is.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if ((x + y) % 2 == 0) withGaps.at(x, y) = 0;
  entries.emplace_back(EncodedShape{{encodeFrame(withGaps, Compression::Rle, 0, 0)}});
  // Starts at 1 because entry 0 is the frame with gaps, in colour 0.
  for (int entry = 1; entry < page.entriesUsed; ++entry)
    entries.emplace_back(EncodedShape{{fixtures::solidFrame(8, 8, entry)}});
  game.writeArchive("QZSHAPES.FLX", entries);
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "sheet", "sheet.png"}).status, 0);
  const auto picture = fixtures::readRgbaPicture(game.path() / "sheet.png");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->indexed, page.indexed);
  const Sheet sheet(*picture);
  const auto colours = widenedPalette(page.palette);
  for (int entry = 1; entry < page.entriesUsed; ++entry) {
    // With a palette that holds colours twice, this may find an earlier entry of the same colour.
    // The check still holds there: a solid frame has its far corner set, and so has the frame with
    // gaps, as 7 + 7 is even.
    const Point square = sheet.find(colours[entry]);
    ASSERT_GE(square.y, 0) << "entry " << entry;
    EXPECT_TRUE(sheet.is(square.x + 7, square.y + 7, colours[entry])) << "entry " << entry;
  }
  const Point gapped = sheet.find(colours[0]);
  ASSERT_GE(gapped.y, 0);
  // One step right is a gap, since 1 + 0 is odd; one step right and down is a pixel, since 1 + 1
  // is even.
  EXPECT_FALSE(sheet.is(gapped.x + 1, gapped.y, colours[0]));
  EXPECT_TRUE(sheet.is(gapped.x + 1, gapped.y + 1, colours[0]));
  EXPECT_TRUE(sheet.showsText(gapped.x, gapped.y + 8 + 2, "0:0", kLabelColour));
}

// The sheet's own six colours decide the limit: 250 + 6 = 256 just fits a palette, while 251 + 6 =
// 257 does not and the page becomes RGB. In the last row 256 entries still fit, because repeated
// colours are counted once.
INSTANTIATE_TEST_SUITE_P(Pages, ContactSheetColoursTest,
                         ::testing::Values(PageColoursCase{"AllThePaletteHolds", distinctPalette(), 250, true},
                                           PageColoursCase{"OneMore", distinctPalette(), 251, false},
                                           PageColoursCase{"ColoursHeldTwice", fixtures::repeatingPalette(), 256,
                                                           true}),
                         [](const ::testing::TestParamInfo<PageColoursCase>& info) { return info.param.name; });

// A white frame stands on dark squares, a dark one on light squares, so
// that the gaps show against either.
TEST(ContactSheetTest, TheSquaresBehindAFrameAreThoseItsColoursStandOutFrom) {
  GameFolder game;
  Palette palette = distinctPalette();
  const int white = 1;
  const int black = 2;
  // Palettes are flat lists of three components a colour, so colour 1 is at 3 to 5 and colour 2 at
  // 6 to 8. The scale ends at 63: these are full white and nearly black.
  for (int component = 0; component < 3; ++component) {
    palette[3 * white + component] = 63;
    palette[3 * black + component] = 2;
  }
  game.writePalette(palette);
  std::vector<EncodedEntry> entries;
  for (const int colour : {white, black}) {
    FrameImage frame(16, 16);
    // Leaves a gap where x + y divides by 3. The corner (0, 0) is such a gap, so the first
    // coloured pixel of the frame is (1, 0).
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if ((x + y) % 3 != 0) frame.at(x, y) = colour;
    entries.emplace_back(EncodedShape{{encodeFrame(frame, Compression::Rle, 0, 0)}});
  }
  game.writeArchive("QZSHAPES.FLX", entries);
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "sheet", "sheet.png"}).status, 0);
  const auto picture = fixtures::readRgbaPicture(game.path() / "sheet.png");
  ASSERT_TRUE(picture);
  const Sheet sheet(*picture);
  const auto colours = widenedPalette(palette);
  auto luminanceOfGap = [&sheet](Point frame) {
    const RgbColour gap = sheet.at(frame.x + 2, frame.y + 1);  // (x + y) % 3 == 0 there
    // The plain sum of the three components, from 0 to 765, not a weighted brightness.
    return gap.red + gap.green + gap.blue;
  };
  const Point whiteFrame = sheet.find(colours[white]);
  const Point blackFrame = sheet.find(colours[black]);
  ASSERT_GE(whiteFrame.y, 0);
  ASSERT_GE(blackFrame.y, 0);
  // Steps back one column from the first coloured pixel to the frame's true corner, so the offset
  // (2, 1) in the lambda falls on a gap. The limit 3 * 128 = 384 is about half of the largest sum.
  EXPECT_LT(luminanceOfGap({whiteFrame.x - 1, whiteFrame.y}), 3 * 128);
  EXPECT_GT(luminanceOfGap({blackFrame.x - 1, blackFrame.y}), 3 * 128);
}

}  // namespace
}  // namespace qzgfx

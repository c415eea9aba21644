#include "archive/frame_decoder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/game_folder.h"

namespace qzgfx {
namespace {

constexpr int kBackground = 200;
constexpr int kLeft = 100;
constexpr int kTop = 50;

struct RowCase {
  std::string name;
  Compression compression;
  int width;
  std::vector<std::uint8_t> row;
  std::map<int, int> drawn;  // column -> colour; every other column keeps the background
  int bytesRead;
};

void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name; }

// Decodes a one-row frame at (kLeft, kTop) from a file holding just the row.
class RowDecoding : public ::testing::Test {
 protected:
  void decode(const RowCase& c, int left = kLeft) {
    folder.writeFile("row.bin", c.row);
    ASSERT_TRUE(archive.open(folder.path() / "row.bin"));
    display.enterGraphicsMode();
    display.fillBox(0, 0, 319, 199, kBackground);
    FrameHeader header;
    header.compression = static_cast<std::int16_t>(c.compression);
    header.width = static_cast<std::int16_t>(c.width);
    header.height = 1;
    RowStartTable rows;
    rows.starts[0] = 1;
    rows.rowCount = 1;
    rows.recordEnd = 1 + static_cast<std::int64_t>(c.row.size());
    decodeFrame(archive, header, rows, left, kTop, display);
  }

  testing::GameFolder folder;
  InputFile archive;
  Display display;
};

class FrameRowTest : public RowDecoding, public ::testing::WithParamInterface<RowCase> {};

TEST_P(FrameRowTest, DrawsItsRunsAndReadsNoFurther) {
  const RowCase& c = GetParam();
  decode(c);
  for (int column = -4; column < 60; ++column) {
    const auto drawn = c.drawn.find(column);
    const int expected = drawn == c.drawn.end() ? kBackground : drawn->second;
    ASSERT_EQ(display.pixel(kLeft + column, kTop), expected) << "column " << column;
  }
  if (c.bytesRead >= 0) {
    EXPECT_EQ(archive.position() - 1, c.bytesRead);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FrameRowTest,
    ::testing::Values(
        RowCase{"NormalRunEndsAtTheWidth", Compression::Normal, 5, {2, 3, 7, 8, 9, 99}, {{2, 7}, {3, 8}, {4, 9}}, 5},
        RowCase{"RleRepeatThenLiteralsThenOneMoreSkip",
                Compression::Rle,
                10,
                {0, 9, 42, 1, 4, 5, 6, 3, 99},
                {{0, 42}, {1, 42}, {2, 42}, {3, 42}, {5, 5}, {6, 6}},
                8},
        RowCase{"FirstSkipAtTheWidthLeavesTheRowEmpty", Compression::Normal, 5, {5, 1, 2}, {}, 1},
        RowCase{"WidthZeroReadsOnlyTheFirstSkip", Compression::Rle, 0, {0, 3, 1}, {}, 1},
        RowCase{"ARunThatStartsInsideIsDrawnInFullPastTheWidth",
                Compression::Normal,
                32,
                {30, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 99},
                {{30, 1}, {31, 2}, {32, 3}, {33, 4}, {34, 5}, {35, 6}, {36, 7}, {37, 8}, {38, 9}, {39, 10}},
                12},
        RowCase{"RleRepeatOfLengthZeroColoursTwoPixelsAndStaysPut",
                Compression::Rle,
                10,
                {3, 1, 77, 2, 3, 11, 4, 99},
                {{2, 77}, {3, 77}, {5, 11}},
                7},
        RowCase{"ColourZeroIsDrawnLikeAnyOther", Compression::Normal, 2, {0, 2, 0, 5}, {{0, 0}, {1, 5}}, 4},
        RowCase{"RowCutShortKeepsWhatItDrew", Compression::Normal, 8, {0, 6, 1, 2, 3}, {{0, 1}, {1, 2}, {2, 3}}, -1},
        RowCase{"EmptyRunsAndSkipsRunOnlyToTheEndOfTheFile",
                Compression::Normal,
                5,
                {0, 0, 0, 0, 0, 0, 0, 1, 4},
                {{0, 4}},
                -1}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.name; });

TEST_F(RowDecoding, PixelsOffTheScreenAreDropped) {
  const RowCase run{"", Compression::Normal, 10, {0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, 12};
  decode(run, 315);
  EXPECT_EQ(display.pixel(315, kTop), 1);
  EXPECT_EQ(display.pixel(319, kTop), 5);
  EXPECT_EQ(display.pixel(0, kTop + 1), kBackground);
  decode(run, -3);
  EXPECT_EQ(display.pixel(0, kTop), 4);
}

TEST(FrameDecoderTest, RowsAreFoundThroughTheirStartsAndDrawnTopToBottom) {
  testing::GameFolder folder;
  folder.writeFile("rows.bin", {9, 9, 1, 2, 21, 22, 9, 0, 2, 11, 12, 1});
  InputFile archive;
  ASSERT_TRUE(archive.open(folder.path() / "rows.bin"));
  Display display;
  display.enterGraphicsMode();
  FrameHeader header;
  header.width = 3;
  header.height = 2;
  RowStartTable rows;
  rows.starts = {8, 3};
  rows.rowCount = 2;
  rows.recordEnd = 13;
  decodeFrame(archive, header, rows, 10, 20, display);
  EXPECT_EQ(display.pixel(10, 20), 11);
  EXPECT_EQ(display.pixel(11, 20), 12);
  EXPECT_EQ(display.pixel(11, 21), 21);
  EXPECT_EQ(display.pixel(12, 21), 22);
  EXPECT_EQ(display.pixel(10, 21), 0);
}

}  // namespace
}  // namespace qzgfx

/*
 * Runs decodeFrame over hand-written row bytes and checks the pixels it leaves and the bytes it
 * reads. The row cases are drawn both on the screen, where a run may pass the frame's width, and
 * on a canvas that keeps only the frame's own columns. Later tests check the screen's edges and
 * the order of rows. The last group builds a damaged archive of 1 GiB and holds each drawing to a
 * byte limit, so that a row without progress cannot read on to the end of the file.
 */
#include "archive/frame_decoder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_index.h"
#include "archive/archive_layout.h"
#include "archive/frame_canvas.h"
#include "platform/little_endian.h"
#include "platform/output_file.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

// Not 0, so that a pixel drawn in colour 0 differs from one that was left alone.
constexpr int kBackground = 200;
constexpr int kLeft = 100;
constexpr int kTop = 50;

struct RowCase {
  std::string name;
  Compression compression;
  int width;
  // A first skip, then by turns a run byte with its colours and another skip, until the column
  // reaches the width. In Rle an odd run byte repeats one colour and an even one is followed by
  // single colours; the length is half the run byte, rounded down.
  std::vector<std::uint8_t> row;
  std::map<int, int> drawn;  // column -> colour; every other column keeps the background
  // Counts the first skip too; -1 leaves it unchecked, for rows that run off the end of the file.
  int bytesRead;
};

void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name; }

// A one-row frame read from a file holding just the row, decoded at (kLeft,
// kTop) on the screen or on a canvas of the frame's size.
class RowDecoding : public ::testing::Test {
 protected:
  void open(const RowCase& c) {
    // Windows replaces no file that is open, even one this test reads.
    archive.close();
    folder.writeFile("row.bin", c.row);
    ASSERT_TRUE(archive.open(folder.path() / "row.bin"));
    header.compression = static_cast<std::int16_t>(c.compression);
    header.width = static_cast<std::int16_t>(c.width);
    header.height = 1;
    // File positions count from 1, so the row starts at 1 and a row of 6 bytes ends its record at
    // 7, one past the last byte.
    rows.starts[0] = 1;
    rows.rowCount = 1;
    rows.recordEnd = 1 + static_cast<std::int64_t>(c.row.size());
  }

  void decode(const RowCase& c, int left = kLeft) {
    open(c);
    display.enterGraphicsMode();
    display.fillBox(0, 0, 319, 199, kBackground);
    decodeFrame(archive, header, rows, left, kTop, display);
  }

  FrameImage decodeOnCanvas(const RowCase& c) {
    open(c);
    FrameCanvas canvas(c.width, 1);
    decodeFrame(archive, header, rows, 0, 0, canvas);
    return canvas.picture();
  }

  fixtures::GameFolder folder;
  InputFile archive;
  FrameHeader header;
  RowStartTable rows;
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
    // The position is that of the next byte, counted from 1: after 5 bytes it is 6. A 99 at the
    // end of a row is there to stay unread.
    EXPECT_EQ(archive.position() - 1, c.bytesRead);
  }
}

// A run past the width must still be read to its end: of 10 colours from column 30 of 32 the
// canvas keeps two, yet all 12 bytes are consumed.
TEST_P(FrameRowTest, OnACanvasOfTheFramesSizeOnlyThePixelsInsideItAreKept) {
  const RowCase& c = GetParam();
  const FrameImage picture = decodeOnCanvas(c);
  ASSERT_EQ(picture.width, c.width);
  for (int column = 0; column < c.width; ++column) {
    const auto drawn = c.drawn.find(column);
    ASSERT_EQ(picture.at(column, 0), drawn == c.drawn.end() ? FrameImage::kTransparent : drawn->second)
        << "column " << column;
  }
  if (c.bytesRead >= 0) {
    EXPECT_EQ(archive.position() - 1, c.bytesRead);
  }
}

// A Normal run of 255 colours 1..255 from the last column of a frame 3 wide.
RowCase longestRunFromTheLastColumn() {
  RowCase c{"LongestRunFromTheLastColumnReaches254PixelsPastTheWidth", Compression::Normal, 3, {2, 255}, {}, 257};
  for (int colour = 1; colour <= 255; ++colour) {
    c.row.push_back(static_cast<std::uint8_t>(colour));
    // Colour 1 lands on column 2 and colour 255 on column 256, which is 254 past the last column;
    // with the skip and the run byte the row takes 257 bytes.
    c.drawn[1 + colour] = colour;
  }
  return c;
}

// In the Rle row {0, 9, 42, 1, 4, 5, 6, 3, 99}, 9 is odd, so 42 fills columns 0 to 3; skip 1 leads
// to column 5; 4 is even, so 5 and 6 follow singly; skip 3 takes column 7 to the width of 10,
// after 8 bytes. A run byte of 1 is a repeat of length 0: at column 3 it colours 2 and 3, and the
// column stays 3.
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
        RowCase{"RleRepeatOfLengthZeroAtColumnZeroColoursColumnMinusOne",
                Compression::Rle,
                3,
                {0, 1, 99, 1, 4, 1, 2},
                {{-1, 99}, {0, 99}, {1, 1}, {2, 2}},
                7},
        longestRunFromTheLastColumn(),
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
  // Colours 1 to 5 fill x 315 to 319; the other five must not spill onto the start of the next
  // screen row.
  decode(run, 315);
  EXPECT_EQ(display.pixel(315, kTop), 1);
  EXPECT_EQ(display.pixel(319, kTop), 5);
  EXPECT_EQ(display.pixel(0, kTop + 1), kBackground);
  decode(run, -3);
  EXPECT_EQ(display.pixel(0, kTop), 4);
}

TEST(FrameDecoderTest, RowsAreFoundThroughTheirStartsAndDrawnTopToBottom) {
  fixtures::GameFolder folder;
  folder.writeFile("rows.bin", {9, 9, 1, 2, 21, 22, 9, 0, 2, 11, 12, 1});
  InputFile archive;
  ASSERT_TRUE(archive.open(folder.path() / "rows.bin"));
  Display display;
  display.enterGraphicsMode();
  FrameHeader header;
  header.width = 3;
  header.height = 2;
  RowStartTable rows;
  // Row 0 lies behind row 1 in the file. Position 8 begins {0, 2, 11, 12, 1} and position 3 begins
  // {1, 2, 21, 22}, whose skip of 1 leaves column 0 untouched.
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

// A damaged frame in an archive of 1 GiB, nearly all of it a hole in the
// file: every row of the frame begins at one place, where the pattern starts
// (after a first skip of 0) and is repeated for 1 MiB, and zeros follow to
// the end of the file. The frame table gives the frame the largest size.
struct DamagedFrame {
  std::string name;
  Compression compression;
  int width;
  int height;
  std::vector<std::uint8_t> pattern;
  std::int64_t mostRowBytes;  // what the frame's rows may read in all
};

void PrintTo(const DamagedFrame& c, std::ostream* out) { *out << c.name; }

constexpr std::int64_t kHugeFileBytes = std::int64_t{1} << 30;
constexpr std::int64_t kPatternBytes = std::int64_t{1} << 20;
constexpr std::int64_t kFrameHeaderBytes = 14;  // the words read before the row offsets

void writeDamagedArchive(const std::filesystem::path& path, const DamagedFrame& c) {
  EncodedFrame frame;
  frame.compression = static_cast<std::int16_t>(c.compression);
  frame.width = static_cast<std::int16_t>(c.width);
  frame.height = static_cast<std::int16_t>(c.height);
  frame.rows.assign(static_cast<std::size_t>(c.height), {0});
  BuiltArchive built = buildArchive({EncodedShape{{frame}}});
  const std::size_t shape = built.layout.entries[0].offset;
  const std::size_t record = shape + built.layout.entries[0].frameOffsets[0];
  const std::size_t rowData = record + kRowOffsetsOffset + 2 * static_cast<std::size_t>(c.height);
  // The largest size puts the record's end far beyond the few bytes the rows were built with, so a
  // short record does not stop the reading first.
  putUInt16(built.bytes, shape + kFrameTableOffset + kFrameSizeOffset, 0xFFFF);
  for (int row = 0; row < c.height; ++row) {
    const std::size_t offsetWord = record + kRowOffsetsOffset + 2 * static_cast<std::size_t>(row);
    // Each offset counts from its own word, so the words must differ to lead to one place: with
    // 200 rows the first holds 400 and the last 2.
    putUInt16(built.bytes, offsetWord, static_cast<std::uint32_t>(rowData - offsetWord));
  }
  built.bytes.resize(rowData + 1);  // the first skip
  // Adds whole copies only; with an empty pattern the zeros of the lengthened file follow the
  // first skip at once.
  for (std::int64_t at = 1; !c.pattern.empty() && at < kPatternBytes; at += std::ssize(c.pattern))
    built.bytes.insert(built.bytes.end(), c.pattern.begin(), c.pattern.end());
  ASSERT_TRUE(writeWholeFile(path, built.bytes, StreamTarget::Refused));
  std::filesystem::resize_file(path, kHugeFileBytes);
}

class DamagedFrameTest : public ::testing::TestWithParam<DamagedFrame> {};

TEST_P(DamagedFrameTest, DrawingReadsABoundedNumberOfBytes) {
  const DamagedFrame& c = GetParam();
  fixtures::GameFolder folder;
  const auto path = folder.path() / "huge.flx";
  writeDamagedArchive(path, c);
  InputFile archive;
  ASSERT_TRUE(archive.open(path));
  ASSERT_EQ(archive.length(), kHugeFileBytes);
  const auto index = std::make_unique<ArchiveIndex>();
  ASSERT_EQ(readArchiveIndex(archive, *index), 0);
  const auto frames = std::make_unique<ShapeFrameTable>();
  ASSERT_EQ(readShapeFrameTable(archive, index->starts[0], *frames), 1);
  Display display;
  display.enterGraphicsMode();
  FrameHeader header;
  RowStartTable rows;
  // Twice, as every redraw reads the frame again.
  for (int draw = 0; draw < 2; ++draw) {
    const std::int64_t before = archive.bytesServed();
    ASSERT_EQ(readFrameHeader(archive, *frames, 1, 0, header, rows), FrameHeaderRead::Read);
    // A frame with fewer rows would read less and could meet the limit for the wrong reason.
    ASSERT_EQ(rows.rowCount, c.height);
    decodeFrame(archive, header, rows, 0, 0, display);
    // The header words, a 2-byte offset for each row, then the row data: a single row of zeros may
    // take 14 + 2 + 513 = 529 bytes.
    EXPECT_LE(archive.bytesServed() - before, kFrameHeaderBytes + 2 * c.height + c.mostRowBytes);
  }
}

std::vector<std::uint8_t> repeated(std::initializer_list<std::uint8_t> bytes, int times) {
  std::vector<std::uint8_t> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), bytes);
  return out;
}

// A first skip, then 256 groups that leave the column where it is.
constexpr std::int64_t kStillRowOfPairs = 1 + 256 * 2;
// Each group is a run byte, its colour and a skip, which gives 769 bytes; a pair has no colour and
// gives 513.
constexpr std::int64_t kStillRowOfTriples = 1 + 256 * 3;
constexpr std::int64_t kLargestRecord = 65535;

INSTANTIATE_TEST_SUITE_P(
    HugeFiles, DamagedFrameTest,
    ::testing::Values(
        DamagedFrame{"NormalRowOfZerosToTheEndOfTheFile", Compression::Normal, 1, 1, {}, kStillRowOfPairs},
        DamagedFrame{"RleRowOfZerosToTheEndOfTheFile", Compression::Rle, 1, 1, {}, kStillRowOfPairs},
        DamagedFrame{"RleRepeatsOfLengthZeroWithoutSkips", Compression::Rle, 1, 1, {1, 7, 0}, kStillRowOfTriples},
        DamagedFrame{"TwoHundredRowsAtOneLongZeroRun", Compression::Normal, 320, 200, {}, 200 * kStillRowOfPairs},
        // Never 256 still groups in a row, so only the record's end stops it.
        DamagedFrame{"StillGroupsBetweenSingleSteps", Compression::Normal, 32767, 200,
                     [] {
                       // A run byte 0 and a skip 0, 255 times, then a skip of 1: the column moves
                       // once in 512 bytes, so the width of 32767 is out of reach within 65535
                       // bytes. That limit covers all 200 rows together.
                       std::vector<std::uint8_t> period = repeated({0, 0}, 255);
                       period.insert(period.end(), {0, 1});
                       return period;
                     }(),
                     kLargestRecord}),
    [](const ::testing::TestParamInfo<DamagedFrame>& info) { return info.param.name; });

}  // namespace
}  // namespace qzgfx

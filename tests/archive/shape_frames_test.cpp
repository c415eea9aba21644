/*
 * Writes small shape records to a temporary archive file, reads them back through the frame table
 * and frame header readers, and compares the decoded fields. Positions passed to the readers count
 * from 1, so byte offset 1000 is position 1001. The fixture's frame table, header and row table
 * outlive each call, which lets a test see whether a later read clears what an earlier one left. A
 * frame read needs a successful open first.
 */
#include "archive/shape_frames.h"

#include <gtest/gtest.h>

#include <vector>

#include "archive/archive_layout.h"
#include "platform/little_endian.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

class ShapeFramesTest : public ::testing::Test {
 protected:
  // Replaces the archive under test, so a loop can call it once per case. It returns void because
  // ASSERT_TRUE can only be used in such a function.
  void open(const std::vector<std::uint8_t>& bytes) {
    // Windows replaces no file that is open, even one this test reads.
    archive.close();
    folder.writeFile("a.flx", bytes);
    ASSERT_TRUE(archive.open(folder.path() / "a.flx"));
  }

  // A frame record at byte offset `at`, with the given row offset words.
  static std::vector<std::uint8_t> frameAt(std::size_t at, int compression, int width, int height, int xOffset,
                                           int yOffset, const std::vector<std::uint16_t>& rowOffsets) {
    // The record ends right after its last row offset word, so the length of rowOffsets also
    // decides where the file ends.
    std::vector<std::uint8_t> bytes(at + kRowOffsetsOffset + 2 * rowOffsets.size(), 0);
    putUInt16(bytes, at + kCompressionOffset, static_cast<std::uint16_t>(compression));
    putUInt16(bytes, at + kWidthOffset, static_cast<std::uint16_t>(width));
    putUInt16(bytes, at + kHeightOffset, static_cast<std::uint16_t>(height));
    putUInt16(bytes, at + kXOffsetOffset, static_cast<std::uint16_t>(xOffset));
    putUInt16(bytes, at + kYOffsetOffset, static_cast<std::uint16_t>(yOffset));
    for (std::size_t row = 0; row < rowOffsets.size(); ++row)
      putUInt16(bytes, at + kRowOffsetsOffset + 2 * row, rowOffsets[row]);
    return bytes;
  }

  // Sets only the start of frame 0. A test that depends on the frame's size must put it in the
  // table before the call.
  FrameHeaderRead readFrame(FilePosition start, std::int16_t frameCount = 1, std::int16_t frameIndex = 0) {
    frames.starts[0] = start;
    return readFrameHeader(archive, frames, frameCount, frameIndex, header, rows);
  }

  fixtures::GameFolder folder;
  InputFile archive;
  ShapeFrameTable frames;
  FrameHeader header;
  RowStartTable rows;
};

TEST_F(ShapeFramesTest, FrameStartsAddA24BitOffsetToTheEntryStartAndSizesAreUnsigned) {
  std::vector<std::uint8_t> bytes(1000, 0);
  // The count 2 is at byte 4, then come rows of six bytes. The first row's offset bytes 10 02 01
  // give 0x010210 = 66064, and 1001 + 66064 = 67065; the second gives 1001 + 5 = 1006.
  const std::vector<std::uint8_t> shape = {0, 0, 0, 0, 2, 0, 0x10, 0x02, 0x01, 0, 0xFF, 0xFF, 5, 0, 0, 0, 0x10, 0};
  bytes.insert(bytes.end(), shape.begin(), shape.end());
  open(bytes);
  EXPECT_EQ(readShapeFrameTable(archive, 1001, frames), 2);
  EXPECT_EQ(frames.starts[0], 67065);
  EXPECT_EQ(frames.sizes[0], 65535);
  EXPECT_EQ(frames.starts[1], 1006);
  EXPECT_EQ(frames.sizes[1], 16);
}

TEST_F(ShapeFramesTest, FrameCountsAreKeptWithinTheTableAndTheFile) {
  struct Case {
    int storedCount;
    int rowsInFile;
    int frameCount;
  };
  // In turn: a count above the table's 1550 places, zero, a negative count stored as 0xFFFE, and a
  // count of 5 in a file that ends after two rows.
  for (const Case c : {Case{1600, 1600, 1550}, Case{0, 3, 0}, Case{-2, 3, 0}, Case{5, 2, 2}}) {
    std::vector<std::uint8_t> bytes(6 + 6 * c.rowsInFile, 1);
    putUInt16(bytes, 4, static_cast<std::uint16_t>(c.storedCount));
    open(bytes);
    EXPECT_EQ(readShapeFrameTable(archive, 1, frames), c.frameCount) << c.storedCount;
  }
}

TEST_F(ShapeFramesTest, RowStartsCountFromEachRowsOwnOffsetWordAsUnsignedOffsets) {
  open(frameAt(5000, 1, 3, 2, -1, 7, {40, 0x8000}));
  frames.sizes[0] = 65535;
  EXPECT_EQ(readFrame(5001), FrameHeaderRead::Read);
  // The end comes from the frame's start and its size in the table, not from the length of this
  // much shorter file.
  EXPECT_EQ(rows.recordEnd, 5001 + 65535);  // the rows are read no further
  EXPECT_EQ(header.compression, 1);
  EXPECT_EQ(header.width, 3);
  EXPECT_EQ(header.height, 2);
  EXPECT_EQ(header.xOffset, -1);
  EXPECT_EQ(header.yOffset, 7);
  ASSERT_EQ(rows.rowCount, 2);
  // The offset words begin 18 bytes into the record. Row 0 counts from 5001 + 18 = 5019, and 5019
  // + 40 = 5059. Row 1 counts from its own word two bytes on, 5021, and 0x8000 adds 32768 instead
  // of subtracting it.
  EXPECT_EQ(rows.starts[0], 5059);
  EXPECT_EQ(rows.starts[1], 5021 + 32768);
}

TEST_F(ShapeFramesTest, ACompressionOtherThanNormalOrRleIsReported) {
  for (const int compression : {2, -1}) {
    open(frameAt(0, compression, 3, 1, 0, 0, {2}));
    EXPECT_EQ(readFrame(1), FrameHeaderRead::UnknownCompression);
    // The value is still handed back in the header, so a caller can name it in a message.
    EXPECT_EQ(header.compression, compression);
  }
}

TEST_F(ShapeFramesTest, RowsAreKeptWithinTheHeightTheTableAndTheFile) {
  struct Case {
    int height;
    int offsetsInFile;
    int rowCount;
  };
  // A height of 250 stops at the table's 200 rows, and a height of 5 with two offset words in the
  // file stops at 2.
  for (const Case c : {Case{0, 0, 0}, Case{-3, 4, 0}, Case{250, 250, 200}, Case{5, 2, 2}}) {
    open(frameAt(0, 0, 4, c.height, 0, 0, std::vector<std::uint16_t>(c.offsetsInFile, 2)));
    EXPECT_EQ(readFrame(1), FrameHeaderRead::Read);
    EXPECT_EQ(rows.rowCount, c.rowCount) << c.height;
  }
}

TEST_F(ShapeFramesTest, AFrameOutsideTheLoadedShapeIsEmpty) {
  open(frameAt(0, 0, 9, 9, 3, 3, std::vector<std::uint16_t>(9, 2)));
  // A good read first fills the header and the rows with nonzero values; without it the zeros
  // expected below could simply be left from the start.
  ASSERT_EQ(readFrame(1), FrameHeaderRead::Read);
  ASSERT_EQ(rows.rowCount, 9);
  for (const std::int16_t frameIndex : {1, -1}) {
    EXPECT_EQ(readFrame(1, 1, frameIndex), FrameHeaderRead::Read);
    EXPECT_EQ(header.width, 0);
    EXPECT_EQ(header.height, 0);
    EXPECT_EQ(rows.rowCount, 0);
  }
  // Index 0 is outside as well when the shape has no frames.
  EXPECT_EQ(readFrame(1, 0, 0), FrameHeaderRead::Read);
  EXPECT_EQ(rows.rowCount, 0);
}

TEST_F(ShapeFramesTest, AHeaderBeyondTheEndOfTheFileIsAnEmptyFrame) {
  open(frameAt(0, 0, 9, 9, 3, 3, {}));
  EXPECT_EQ(readFrame(5000), FrameHeaderRead::Read);
  EXPECT_EQ(header.width, 0);
  // Position 0 lies before the first byte, as positions count from 1, and is handled like one past
  // the end.
  EXPECT_EQ(readFrame(0), FrameHeaderRead::Read);
  EXPECT_EQ(rows.rowCount, 0);
}

}  // namespace
}  // namespace qzgfx

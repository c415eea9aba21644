/*
 * Checks the buffered reader of binary files: positions that count from 1, reads across the
 * buffer's edges and past the file's ends, views into the buffer and the count of bytes served.
 * Tests write known bytes, open the file and compare after each seek. Sizes and positions are
 * built from the reader's own buffer size, so the edges stay covered if that size changes. The
 * last test covers reading a whole file in one call.
 */
#include "platform/input_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/output_file.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

class InputFileTest : public ::testing::Test {
 protected:
  // A failed open ends this helper only; the test that called it still runs on.
  void write(const std::vector<std::uint8_t>& bytes) {
    folder.writeFile("data.bin", bytes);
    ASSERT_TRUE(file.open(folder.path() / "data.bin"));
  }

  fixtures::GameFolder folder;
  InputFile file;
};

TEST_F(InputFileTest, PositionsAreOneBasedAndNumbersLittleEndian) {
  write({0x11, 0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12});
  EXPECT_EQ(file.length(), 9);
  file.seek(2);
  EXPECT_EQ(file.readUInt16(), 0x1234);
  EXPECT_EQ(file.readInt16(), -2);
  EXPECT_EQ(file.position(), 6);
  EXPECT_EQ(file.readInt32(), 0x12345678);
  EXPECT_FALSE(file.pastEnd());
  file.seek(1);
  EXPECT_EQ(file.readByte(), 0x11);
}

TEST_F(InputFileTest, ReadingBeyondEitherEndGivesZeroAndSaysSo) {
  write({1, 2, 3});
  file.seek(3);
  EXPECT_EQ(file.readUInt16(), 3);  // the missing high byte counts as 0
  EXPECT_TRUE(file.pastEnd());
  file.seek(1);
  EXPECT_FALSE(file.pastEnd());
  file.seek(0);
  EXPECT_EQ(file.readByte(), 0);
  EXPECT_TRUE(file.pastEnd());
  file.seek(-1000);
  EXPECT_EQ(file.readByte(), 0);
  EXPECT_TRUE(file.pastEnd());
}

// Converted to the type of a position, so that sums with it can be compared with positions and go
// below zero.
constexpr auto kBuffer = static_cast<FilePosition>(InputFile::kBufferBytes);

// The i / 256 term makes each block of 256 bytes differ from the one before, where i * 31 alone
// would repeat. Data from the wrong block is then noticed.
std::vector<std::uint8_t> numberedBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 256);
  return bytes;
}

TEST_F(InputFileTest, ReadsTheSameBytesWhereverTheBufferHappensToLie) {
  // Two full buffers and a part of a third, so that the last fill comes up short.
  const std::vector<std::uint8_t> bytes = numberedBytes(2 * kBuffer + 500);
  write(bytes);
  for (const FilePosition position :
       {2 * kBuffer + 499, 1, kBuffer, kBuffer + 1, kBuffer + 3000, kBuffer - 1, 2 * kBuffer + 500}) {
    file.seek(position);
    ASSERT_EQ(file.readByte(), bytes[position - 1]) << position;
  }
  // Three of the ten bytes lie up to position kBuffer and seven behind it, so one read has to join
  // two fills.
  file.seek(kBuffer - 2);
  std::vector<std::uint8_t> across(10);
  EXPECT_EQ(file.read(across), 10u);
  EXPECT_EQ(across, std::vector<std::uint8_t>(bytes.begin() + kBuffer - 3, bytes.begin() + kBuffer + 7));
  // Only the last four positions, up to 2 * kBuffer + 500, are in the file. read returns that
  // count and still overwrites the whole span, with zeros behind it.
  file.seek(2 * kBuffer + 497);
  EXPECT_EQ(file.read(across), 4u);  // the rest past the end counts as 0
  EXPECT_EQ(across, std::vector<std::uint8_t>({bytes[2 * kBuffer + 496], bytes[2 * kBuffer + 497],
                                               bytes[2 * kBuffer + 498], bytes[2 * kBuffer + 499], 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(file.pastEnd());

  // Rows read last row first, as the BMP writer reads its capture file.
  const int rowCount = static_cast<int>(bytes.size() / 318);
  // The first row read is the incomplete one at the end of the file. Going upwards, each seek
  // lands before the bytes just read and must also clear pastEnd.
  for (int row = rowCount; row >= 0; --row) {
    std::vector<std::uint8_t> pixels(318);
    file.seek(row * 318 + 1);
    file.read(pixels);
    const auto start = bytes.begin() + row * 318;
    const std::size_t inFile = std::min<std::size_t>(318, bytes.size() - static_cast<std::size_t>(row) * 318);
    std::vector<std::uint8_t> expected(start, start + static_cast<std::ptrdiff_t>(inFile));
    expected.resize(318, 0);
    ASSERT_EQ(pixels, expected) << "row " << row;
    ASSERT_EQ(file.pastEnd(), inFile < 318) << "row " << row;
  }
}

TEST_F(InputFileTest, PeekShowsTheBufferedBytesInPlaceUntilConsumeTakesThem) {
  const std::vector<std::uint8_t> bytes = numberedBytes(2 * kBuffer + 500);
  write(bytes);
  // from is a position and so counts from 1, hence the - 1 for the index.
  auto same = [&bytes](std::span<const std::uint8_t> seen, FilePosition from) {
    return std::equal(seen.begin(), seen.end(), bytes.begin() + from - 1);
  };
  file.seek(101);
  std::span<const std::uint8_t> seen = file.peek(50);
  ASSERT_EQ(seen.size(), 50u);
  EXPECT_TRUE(same(seen, 101));
  // Peeking leaves the position where it was; only consume moves it.
  EXPECT_EQ(file.position(), 101);

  // The buffer now starts at position 101: a peek near its end shows only what it holds.
  file.seek(101 + kBuffer - 5);
  seen = file.peek(kBuffer);
  // The buffer ends at position 100 + kBuffer, so five bytes are left from 96 + kBuffer, although
  // far more were asked for.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_TRUE(same(seen, 101 + kBuffer - 5));
  file.consume(5);
  EXPECT_EQ(file.position(), 101 + kBuffer);
  // With the buffer used up, the next peek has to fill it again from the new position.
  seen = file.peek(10);
  ASSERT_EQ(seen.size(), 10u);
  EXPECT_TRUE(same(seen, 101 + kBuffer));

  file.seek(2 * kBuffer + 498);
  // Positions 2 * kBuffer + 498 to 500 are the last three of the file.
  EXPECT_EQ(file.peek(10).size(), 3u);
  // The first position behind the end, and two before the start, give an empty view.
  for (const FilePosition outside : {2 * kBuffer + 501, 0, -7}) {
    file.seek(outside);
    EXPECT_TRUE(file.peek(10).empty()) << outside;
  }
}

TEST_F(InputFileTest, CountsTheBytesItServedAndNoneItOnlyShowedOrSkipped) {
  write(numberedBytes(1000));
  file.seek(10);
  file.readUInt16();
  file.skip(100);
  file.peek(300);
  // 40 of the 300 bytes shown are taken, and only those count. The 100 skipped and the rest of the
  // peek do not.
  file.consume(40);
  std::vector<std::uint8_t> some(7);
  file.read(some);
  file.seek(999);
  file.readInt32();  // two bytes in the file, two past its end
  // The sum is readUInt16, consume, read and the two bytes that readInt32 found at 999 and 1000,
  // 51 in all.
  EXPECT_EQ(file.bytesServed(), 2 + 40 + 7 + 2);
}

TEST_F(InputFileTest, AFolderOrAMissingFileDoesNotOpen) {
  EXPECT_FALSE(file.open(folder.path() / "STATIC"));
  EXPECT_FALSE(file.open(folder.path() / "missing"));
  EXPECT_FALSE(file.isOpen());
}

TEST_F(InputFileTest, AWholeFileIsReadOnlyFromARegularFile) {
  write(numberedBytes(70000));
  EXPECT_EQ(readWholeFile(folder.path() / "data.bin"), numberedBytes(70000));
  // A folder gives nullopt, just as a missing file does, and not an empty content.
  EXPECT_EQ(readWholeFile(folder.path() / "STATIC"), std::nullopt);
  EXPECT_EQ(readWholeFile(folder.path() / "missing"), std::nullopt);
}

}  // namespace
}  // namespace qzgfx

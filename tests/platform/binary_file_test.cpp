/*
 * Checks binary reading at one-based positions and the writing of files that replace an older one.
 * The reading tests put known bytes into a scratch folder, open them and compare what comes back
 * after each seek. The writing tests look at the folder as well as the file, because a temporary
 * file must not be left there. A ReplacingFile goes through create, write and commit, and the
 * target changes only at commit.
 */
#include "platform/binary_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/export_support.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

class InputFileTest : public ::testing::Test {
 protected:
  // ASSERT_TRUE returns from this helper alone, so the calling test goes on after a failed open.
  void write(const std::vector<std::uint8_t>& bytes) {
    folder.writeFile("data.bin", bytes);
    ASSERT_TRUE(file.open(folder.path() / "data.bin"));
  }

  // Declared before the file, so it is destroyed after it.
  testing::GameFolder folder;
  InputFile file;
};

TEST_F(InputFileTest, PositionsAreOneBasedAndNumbersLittleEndian) {
  write({0x11, 0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12});
  EXPECT_EQ(file.length(), 9);
  // Position 2 holds 34 12, read as 0x1234. The next two bytes, FE FF, are 0xFFFE, which is -2 as
  // a signed number, and that leaves the position at 6.
  file.seek(2);
  EXPECT_EQ(file.readUInt16(), 0x1234);
  EXPECT_EQ(file.readInt16(), -2);
  EXPECT_EQ(file.position(), 6);
  EXPECT_EQ(file.readInt32(), 0x12345678);
  // The 32-bit number took bytes 6 to 9, the last of the file. Reading up to the end is not yet
  // reading past it.
  EXPECT_FALSE(file.pastEnd());
  file.seek(1);
  EXPECT_EQ(file.readByte(), 0x11);
}

TEST_F(InputFileTest, ReadingBeyondEitherEndGivesZeroAndSaysSo) {
  write({1, 2, 3});
  // Position 3 is the last byte, so a 16-bit read needs one that is not there.
  file.seek(3);
  EXPECT_EQ(file.readUInt16(), 3);  // the missing high byte counts as 0
  EXPECT_TRUE(file.pastEnd());
  // A seek back into the file clears the flag that the short read set.
  file.seek(1);
  EXPECT_FALSE(file.pastEnd());
  // Position 0 lies before the first byte, since counting starts at 1.
  file.seek(0);
  EXPECT_EQ(file.readByte(), 0);
  EXPECT_TRUE(file.pastEnd());
  file.seek(-1000);
  EXPECT_EQ(file.readByte(), 0);
  EXPECT_TRUE(file.pastEnd());
}

TEST_F(InputFileTest, ReadsTheSameBytesWhereverTheBufferHappensToLie) {
  std::vector<std::uint8_t> bytes(20000);
  // i * 31 alone would repeat every 256 bytes. Adding i / 256 shifts each block by one, so a read
  // that is off by a whole block shows.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 256);
  write(bytes);
  // The order jumps between the end, the start and both sides of 8192, forwards and backwards, so
  // that a stale buffer would give a wrong byte.
  for (const FilePosition position : {19999, 1, 8192, 8193, 12000, 8191, 20000}) {
    file.seek(position);
    ASSERT_EQ(file.readByte(), bytes[position - 1]) << position;
  }
  // Ten bytes from position 8190 lie on both sides of 8192. Position 8190 is index 8189.
  file.seek(8190);
  std::vector<std::uint8_t> across(10);
  file.read(across);
  EXPECT_EQ(across, std::vector<std::uint8_t>(bytes.begin() + 8189, bytes.begin() + 8199));

  // Rows read last row first, as the BMP writer reads its capture file.
  for (int row = 19999 / 318; row >= 0; --row) {
    std::vector<std::uint8_t> pixels(318);
    file.seek(row * 318 + 1);
    file.read(pixels);
    const auto start = bytes.begin() + row * 318;
    // The last row, 62, starts at offset 19716 and has only 284 bytes in the file. The other 34
    // must come back as zeros, and this is the one row that sets pastEnd.
    const std::size_t inFile = std::min<std::size_t>(318, bytes.size() - row * 318);
    std::vector<std::uint8_t> expected(start, start + static_cast<std::ptrdiff_t>(inFile));
    expected.resize(318, 0);
    ASSERT_EQ(pixels, expected) << "row " << row;
    ASSERT_EQ(file.pastEnd(), inFile < 318) << "row " << row;
  }
}

// A fresh GameFolder already holds a folder named STATIC, which serves here as the thing that is
// not a file.
TEST_F(InputFileTest, AFolderOrAMissingFileDoesNotOpen) {
  EXPECT_FALSE(file.open(folder.path() / "STATIC"));
  EXPECT_FALSE(file.open(folder.path() / "missing"));
  EXPECT_FALSE(file.isOpen());
}

TEST(WriteWholeFileTest, ReplacesTheFileAndLeavesNothingElseBehind) {
  testing::GameFolder folder;
  const auto path = folder.path() / "out.bin";
  ASSERT_TRUE(writeWholeFile(path, std::vector<std::uint8_t>{1, 2, 3, 4}));
  // The second content is shorter than the first, so bytes left over from the old file would show.
  ASSERT_TRUE(writeWholeFile(path, std::vector<std::uint8_t>{9}));
  EXPECT_EQ(folder.readFile("out.bin"), std::vector<std::uint8_t>{9});
  EXPECT_FALSE(writeWholeFile(folder.path() / "no-such-folder" / "out.bin", std::vector<std::uint8_t>{1}));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 2);  // STATIC and out.bin
}

using testing::namesIn;

TEST(ReplacingFileTest, TheOldFileStaysUntilTheNewOneIsComplete) {
  testing::GameFolder folder;
  folder.writeFile("out.bin", {1, 2, 3});
  const auto path = folder.path() / "out.bin";
  {
    // The block ends without a commit, so the destructor has to drop the new content and its
    // temporary file.
    ReplacingFile abandoned;
    ASSERT_TRUE(abandoned.create(path));
    abandoned.write(std::vector<std::uint8_t>{9, 9});
    // Bytes already handed to write must not be visible under the final name.
    EXPECT_EQ(folder.readFile("out.bin"), (std::vector<std::uint8_t>{1, 2, 3}));
  }
  EXPECT_EQ(folder.readFile("out.bin"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"STATIC", "out.bin"}));

  // Pieces smaller and larger than the file's buffer, in order.
  std::vector<std::uint8_t> large(40000);
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7);
  ReplacingFile file;
  ASSERT_TRUE(file.create(path));
  // Single bytes before and after the large piece show whether buffered and large writes keep
  // their order.
  file.write(std::vector<std::uint8_t>{5});
  file.write(large);
  file.write(std::vector<std::uint8_t>{6});
  ASSERT_TRUE(file.commit());
  std::vector<std::uint8_t> expected{5};
  expected.insert(expected.end(), large.begin(), large.end());
  expected.push_back(6);
  EXPECT_EQ(folder.readFile("out.bin"), expected);
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"STATIC", "out.bin"}));
}

TEST(ReplacingFileTest, AFolderOrAFileInAMissingFolderIsNeverWritten) {
  testing::GameFolder folder;
  ReplacingFile file;
  EXPECT_FALSE(file.create(folder.path() / "STATIC"));
  EXPECT_FALSE(file.create(folder.path() / "missing" / "out.bin"));
  // After a failed create there is nothing to commit, and commit says so instead of succeeding.
  EXPECT_FALSE(file.commit());
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "STATIC"));
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"STATIC"});
}

// The temporary file never takes the place of a file of the user's.
TEST(ReplacingFileTest, ATemporaryNameInUseIsPassedOver) {
  testing::GameFolder folder;
  // The name is built from this process's own id, so it can collide with a temporary name that the
  // writer picks.
  const std::string taken = "qzgfx-" + std::to_string(::getpid()) + "-0.part";
  folder.writeFile(taken, {4, 4});
  ASSERT_TRUE(writeWholeFile(folder.path() / "out.bin", std::vector<std::uint8_t>{1}));
  EXPECT_EQ(folder.readFile(taken), (std::vector<std::uint8_t>{4, 4}));
  EXPECT_EQ(folder.readFile("out.bin"), std::vector<std::uint8_t>{1});
}

}  // namespace
}  // namespace qzgfx

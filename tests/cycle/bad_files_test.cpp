/*
 * Feeds the whole viewer damaged or oversized shape archives and checks how it ends: normally,
 * with limits applied and nothing drawn from bad data, or with a message in text mode. Each test
 * writes STATIC/QZSHAPES.FLX, often by building a good archive and then changing or cutting its
 * bytes, and runs the viewer with scripted keys. The results come from the exit status, the two
 * status rows and single pixels. The palette is written once per test by the fixture, so only the
 * shapes file is bad.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archive/archive_layout.h"
#include "platform/little_endian.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::countingShape;
using fixtures::GameFolder;
using fixtures::pressing;
using fixtures::rowFrame;
using fixtures::runViewerIn;
using fixtures::solidFrame;
using fixtures::testPalette;

// The pixel value of the view area where no frame has drawn.
constexpr int kBackground = 255;

class BadFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { folder.writePalette(testPalette()); }

  void writeShapes(const std::vector<std::uint8_t>& bytes) { folder.writeFile("STATIC/QZSHAPES.FLX", bytes); }

  // Every pixel of the view area's interior still shows the background.
  static bool viewIsEmpty(const fixtures::ViewerRun& run) {
    // The scan starts at 1 and stops at x = 318 and y = 181, so the edge of the view area is not
    // examined.
    for (int y = 1; y <= 181; ++y)
      for (int x = 1; x <= 318; ++x)
        if (run.pixel(x, y) != kBackground) return false;
    return true;
  }

  GameFolder folder;
};

TEST_F(BadFilesTest, OnlyTheFirst2048EntriesAreUsed) {
  std::vector<EncodedEntry> entries(2100, countingShape(1, 40));
  folder.writeArchive("QZSHAPES.FLX", entries);
  // Left on the first entry wraps to the last usable one, which is 2047 because entries count from
  // 0; the 52 entries beyond it are not reached.
  const auto run = runViewerIn(folder, pressing({keys::left}));
  EXPECT_EQ(run.trimmedText(24), "Type: 2047/2047  Frame: 0/0");
}

TEST_F(BadFilesTest, AnArchiveWithoutImagesEndsTheProgramWithItsMessage) {
  std::vector<std::uint8_t> negativeCount = buildArchive({countingShape(1, 40)}).bytes;
  // Read as a signed 16-bit number this is a count of -1.
  putUInt16(negativeCount, kEntryCountOffset, 0xFFFF);
  // Four ways to have no images: two empty entries, no entries, the negative count, and a file of
  // ten zero bytes.
  for (const std::vector<std::uint8_t>& bytes :
       {buildArchive({std::nullopt, std::nullopt}).bytes, buildArchive({}).bytes, negativeCount,
        std::vector<std::uint8_t>(10, 0)}) {
    writeShapes(bytes);
    const auto run = runViewerIn(folder);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.screen().mode(), ScreenMode::Text);
    EXPECT_EQ(run.trimmedText(1), "STATIC\\QZSHAPES.FLX holds no images!");
    EXPECT_EQ(run.trimmedText(2), "");
  }
}

TEST_F(BadFilesTest, OnlyTheFirst1550FramesAreUsed) {
  folder.writeArchive("QZSHAPES.FLX", {countingShape(1600, 0)});
  // End goes to the last usable frame, 1550 - 1 = 1549, although the file stores 1600.
  const auto run = runViewerIn(folder, pressing({keys::end}));
  EXPECT_EQ(run.trimmedText(24), "Type: 0/0  Frame: 1549/1549");
}

TEST_F(BadFilesTest, AShapeWithoutFramesShowsNothingOfTheShapeBefore) {
  EncodedShape none;
  // Entry 0 is drawn first and leaves pixels that the frameless shapes must clear. These have a
  // place in the file, so unlike the entries given as nullopt they are not skipped when stepping.
  ArchiveLayout layout = folder.writeArchive("QZSHAPES.FLX", {countingShape(2, 60), none, none});
  std::vector<std::uint8_t> bytes = folder.readFile("STATIC/QZSHAPES.FLX");
  putUInt16(bytes, layout.entries[2].offset + 4, 0xFFFE);  // a frame count of -2
  writeShapes(bytes);
  for (const KeyPress key : {KeyPress::character(']'), keys::left}) {
    const auto run = runViewerIn(folder, pressing({key}));
    EXPECT_EQ(run.exitStatus, 0);
    // The first 19 characters end with the frame number; what follows the slash is not compared.
    EXPECT_EQ(run.trimmedText(24).substr(0, 19), key == keys::left ? "Type: 2/2  Frame: 0" : "Type: 1/2  Frame: 0");
    EXPECT_EQ(run.trimmedText(25), "Size: 0x0                    F1 for help");
    EXPECT_TRUE(viewIsEmpty(run));
  }
}

TEST_F(BadFilesTest, OnlyTheFirst200RowsOfAFrameAreDrawn) {
  EncodedShape tall;
  tall.frames.push_back(solidFrame(10, 250, 70, Compression::Normal, 0, 198));  // rows from y = -40
  folder.writeArchive("QZSHAPES.FLX", {tall});
  const auto run = runViewerIn(folder);
  EXPECT_EQ(run.trimmedText(25), "Size: 10x250                 F1 for help");
  // Row 199, the last one drawn, lands on y = -40 + 199 = 159. The status row still gives the full
  // height of 250.
  EXPECT_EQ(run.pixel(160, 159), 70);
  EXPECT_EQ(run.pixel(160, 160), kBackground);
}

TEST_F(BadFilesTest, ANegativeWidthOrHeightDrawsNothing) {
  for (const auto& [width, height] : {std::pair{-5, 3}, std::pair{5, -3}}) {
    EncodedFrame frame = solidFrame(5, 3, 70);
    // The frame is encoded as 5 by 3 and only then given the bad size, so there is real row data
    // that must not be drawn.
    frame.width = static_cast<std::int16_t>(width);
    frame.height = static_cast<std::int16_t>(height);
    folder.writeArchive("QZSHAPES.FLX", {EncodedShape{{frame}}});
    const auto run = runViewerIn(folder);
    EXPECT_EQ(run.exitStatus, 0);
    // The trailing space keeps a longer number from passing as the expected one.
    const std::string size = "Size: " + std::to_string(width) + "x" + std::to_string(height) + " ";
    EXPECT_EQ(run.text(25).substr(0, size.size()), size);
    EXPECT_TRUE(viewIsEmpty(run));
  }
}

TEST_F(BadFilesTest, PositionsOutsideTheFileShowAnEmptyEntry) {
  std::vector<std::uint8_t> bytes = buildArchive({countingShape(1, 40), countingShape(1, 41)}).bytes;
  // As a signed 32-bit number 0xFFFFFFF0 is -16, while 0x7FFFFFF0 is the largest kind of positive
  // position. Both entries still count as present and show no frames, so the last frame is 0 - 1 =
  // -1.
  putUInt32(bytes, kEntryTableOffset, 0xFFFFFFF0);                   // entry 0 before the start of the file
  putUInt32(bytes, kEntryTableOffset + kEntryRowBytes, 0x7FFFFFF0);  // entry 1 far beyond the end
  writeShapes(bytes);
  for (const KeyScript& keys : {KeyScript{}, pressing({keys::right})}) {
    const auto run = runViewerIn(folder, keys);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.trimmedText(24), keys.empty() ? "Type: 0/1  Frame: 0/-1" : "Type: 1/1  Frame: 0/-1");
    EXPECT_TRUE(viewIsEmpty(run));
  }
}

TEST_F(BadFilesTest, AFrameCutShortByTheEndOfTheFileKeepsWhatItDrew) {
  const std::vector<std::uint8_t> bytes =
      buildArchive({EncodedShape{{rowFrame(Compression::Normal, 6, {0, 6, 1, 2, 3, 4, 5, 6})}}}).bytes;
  writeShapes({bytes.begin(), bytes.end() - 3});
  const auto run = runViewerIn(folder);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.pixel(160, 158), 1);
  EXPECT_EQ(run.pixel(162, 158), 3);
  EXPECT_EQ(run.pixel(163, 158), kBackground);
}

// A small archive of every kind of frame, cut at every length: the viewer
// always comes up or ends with its message, and never crashes or hangs.
TEST_F(BadFilesTest, AnArchiveCutAtAnyLengthNeverCrashes) {
  const std::vector<std::uint8_t> bytes =
      buildArchive({std::nullopt, fixtures::everyKindOfFrame(), countingShape(3, 20)}).bytes;
  // Both ends are included: the empty file and the whole archive.
  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    writeShapes({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)});
    const auto run = runViewerIn(folder, pressing({keys::right, keys::right, KeyPress::character(']'), keys::left}));
    // The message about missing images is the one accepted failure; the assertions name the length
    // at which a run went wrong.
    if (run.exitStatus == 1) {
      ASSERT_EQ(run.trimmedText(1), "STATIC\\QZSHAPES.FLX holds no images!") << length;
    } else {
      ASSERT_EQ(run.exitStatus, 0) << length;
      ASSERT_EQ(run.text(24).substr(0, 6), "Type: ") << length;
    }
  }
}

// Random bytes where the frames should be: any outcome but a crash or a hang
// is acceptable, and the compression exit is one of them.
TEST_F(BadFilesTest, RandomFrameBytesNeverCrash) {
  // The seed is fixed and the generator's sequence is set by the standard, so a failing round
  // number leads back to the same bytes.
  std::mt19937 random(20261222);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::uint8_t> bytes = buildArchive({countingShape(4, 10), countingShape(2, 10)}).bytes;
    // Starts behind the two rows of the entry table, so both shapes are still found and the damage
    // reaches their frames. About one byte in three is replaced.
    for (std::size_t i = kEntryTableOffset + 2 * kEntryRowBytes; i < bytes.size(); ++i)
      if (random() % 3 == 0) bytes[i] = static_cast<std::uint8_t>(random());
    writeShapes(bytes);
    const auto run = runViewerIn(
        folder, pressing({keys::right, keys::right, keys::end, KeyPress::character(']'), keys::left, keys::home}));
    ASSERT_TRUE(run.exitStatus == 0 || run.trimmedText(1).starts_with("Unknown compression type:")) << round;
  }
}

}  // namespace
}  // namespace qzgfx

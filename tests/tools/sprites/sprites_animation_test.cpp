/*
 * Runs the sprite tool's "anim" command in a temporary game folder and checks its exit status, its
 * exact messages, the files it leaves and the size and frame count that giflib reads from them.
 * The fixture builds a small archive of four entries for the ordinary cases, while the tests of
 * limits and of parallel jobs each write their own. The cases cover shared shapes, refusal to
 * overwrite, cleaning up after a failure, animations too large to hold, and equal output for one
 * worker and eight.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/utf8_paths.h"
#include "sprites_fixture.h"
#include "support/game_folder.h"
#include "support/sprite_art.h"

namespace qzgfx {
namespace {

using fixtures::distinctPalette;
using fixtures::fileBytes;
using fixtures::GameFolder;
using fixtures::joinedName;
using fixtures::runSpritesIn;
using fixtures::SpritesRun;

// Sorted because a directory is iterated in no set order. The error code keeps a missing folder
// from throwing: the iterator is then at its end and the list comes back empty, so a comparison of
// names fails instead of the test aborting.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// An animation as giflib reads it back: its size and frames.
struct ReadGif {
  // The size is that of the GIF's logical screen, on which the frames are placed, and not that of
  // a single frame.
  int width = 0;
  int height = 0;
  int frames = 0;
};

// Where giflib reads the file's bytes from, as far as it has come.
struct GifBytes {
  std::vector<std::uint8_t> bytes;
  // Never passes bytes.size(), which keeps the subtraction in readGifBytes() from wrapping round.
  std::size_t at = 0;
};

// The callback giflib reads through; UserData is the pointer that was given to DGifOpen(). At the
// end of the bytes it returns fewer than were asked for, which giflib takes as a failed read, so a
// truncated file makes readGif() return nothing.
int readGifBytes(GifFileType* gif, GifByteType* into, int count) {
  auto& source = *static_cast<GifBytes*>(gif->UserData);
  const auto taken = std::min(static_cast<std::size_t>(count), source.bytes.size() - source.at);
  std::copy_n(source.bytes.begin() + static_cast<std::ptrdiff_t>(source.at), taken, into);
  source.at += taken;
  return static_cast<int>(taken);
}

std::optional<ReadGif> readGif(const std::filesystem::path& path) {
  int error = 0;
  // Must outlive gif, which keeps a pointer to it until it is closed.
  GifBytes source{fileBytes(path)};
  GifFileType* gif = DGifOpen(&source, readGifBytes, &error);
  if (gif == nullptr) return std::nullopt;
  const bool read = DGifSlurp(gif) == GIF_OK;
  // Copied after DGifSlurp(), which counts the images as it reads them, and before
  // DGifCloseFile(), which frees gif.
  const ReadGif result{gif->SWidth, gif->SHeight, gif->ImageCount};
  DGifCloseFile(gif, &error);
  return read ? std::optional(result) : std::nullopt;
}

// Entry 0: two frames of 10x20 and 20x10, the second standing further left and lower;
// entry 1: two frames of one size; entries 2 and 3 share entry 0's shape.
class SpritesAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.writePalette(distinctPalette());
    ArchiveBuilder archive(4);
    ShapeRecordBuilder walking(2);
    walking.addFrame(frameRecord(fixtures::solidFrame(10, 20, 30, Compression::Rle)));
    EncodedFrame lower = fixtures::solidFrame(20, 10, 40, Compression::Rle);
    // A frame's left column is minus its xOffset and its top row minus its yOffset, so 15 and -5
    // place this one at column -15 and row 5.
    lower.xOffset = 15;
    lower.yOffset = -5;
    walking.addFrame(frameRecord(lower));
    archive.addShape(0, walking.bytes());
    ShapeRecordBuilder blinking(2);
    blinking.addFrame(frameRecord(fixtures::solidFrame(4, 4, 50)));
    blinking.addFrame(frameRecord(fixtures::solidFrame(4, 4, 51)));
    archive.addShape(1, blinking.bytes());
    archive.shareShape(2, 0);
    archive.shareShape(3, 0);
    game.writeFile("STATIC/QZSHAPES.FLX", archive.take());
  }

  GameFolder game;
};

// Entries 2 and 3 get no file of their own: they appear only in the message, as the two that share
// entry 0's shape.
TEST_F(SpritesAnimationTest, EachShapeOfSeveralFramesIsOneAnimationOnTheUnionOfItsFrames) {
  const SpritesRun run = runSpritesIn(game.path(), {"anim", "--scale", "3", "out"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(namesIn(game.path() / "out/QZSHAPES"), (std::vector<std::string>{"0000.gif", "0001.gif"}));
  EXPECT_EQ(run.errors, "qzgfx-sprites: " + joinedName({"STATIC", "QZSHAPES.FLX"}) +
                            ": 2 animations of the entries with more than one frame "
                            "written to " +
                            joinedName({"out", "QZSHAPES"}) +
                            " (2 more entries share the shape, and so the animation, of one)\n");
  // The first frame spans columns 0..9 and rows 0..19 from its corner at the
  // origin, the second columns -15..4 and rows 5..14: together 25x20.
  const auto gif = readGif(game.path() / "out/QZSHAPES/0000.gif");
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->width, 25 * 3);
  EXPECT_EQ(gif->height, 20 * 3);
  EXPECT_EQ(gif->frames, 2);
}

TEST_F(SpritesAnimationTest, AnimationsAreNotReplacedUnlessForcedAndNothingIsLeftOfAFailedRun) {
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "anim", "out"}).status, 0);
  const std::vector<std::uint8_t> first = fileBytes(game.path() / "out/QZSHAPES/0000.gif");
  // The other frame rate makes this run's bytes differ from the first run's. Without it, neither
  // the check that the file was kept nor the later one that --force replaced it would prove
  // anything.
  const SpritesRun again = runSpritesIn(game.path(), {"-q", "anim", "--fps", "2", "out"});
  EXPECT_EQ(again.status, 1);
  // The 84 characters end just after "000", so the comparison leaves open which of 0000.gif and
  // 0001.gif the message names.
  EXPECT_EQ(again.errors.substr(0, 84), "qzgfx-sprites: out already holds animations of " +
                                            joinedName({"STATIC", "QZSHAPES.FLX"}) + " (" +
                                            joinedName({"out", "QZSHAPES", "000"}));
  EXPECT_NE(again.errors.find(".gif); give --force to replace them, or write them to another folder\n"),
            std::string::npos);
  EXPECT_EQ(fileBytes(game.path() / "out/QZSHAPES/0000.gif"), first);
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "anim", "--fps", "2", "--force", "out"}).status, 0);
  EXPECT_NE(fileBytes(game.path() / "out/QZSHAPES/0000.gif"), first);

  // The archive ends at entry 3, so the range matches nothing; the run must fail before it creates
  // its output folder.
  const SpritesRun none = runSpritesIn(game.path(), {"-q", "anim", "--entries", "50-60", "other"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.errors.find("holds entries 0 to 3; --entries 50-60 names none of them"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(game.path() / "other"));

  // Entry 0's animation is written, then taken away when entry 1's cannot be.
  std::filesystem::create_directories(game.path() / "blocked/QZSHAPES/0001.gif");
  // A directory stands where 0001.gif should go, so that write fails even with --force. With one
  // worker, and the directory left in place, the listing below shows that 0000.gif did not stay
  // behind.
  const SpritesRun blocked = runSpritesIn(game.path(), {"-q", "anim", "--force", "--jobs", "1", "blocked"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.errors, "qzgfx-sprites: cannot write " + joinedName({"blocked", "QZSHAPES", "0001.gif"}) + "\n");
  EXPECT_EQ(namesIn(game.path() / "blocked/QZSHAPES"), std::vector<std::string>{"0001.gif"});
}

// Offsets far apart would make a picture of a thousand million pixels: the
// entry is left out, and said to be.
TEST(SpritesAnimationLimitsTest, FramesSpreadFurtherThanAnAnimationHoldsAreLeftOutWithAWarning) {
  GameFolder game;
  game.writePalette(distinctPalette());
  EncodedFrame far = fixtures::solidFrame(2, 2, 30);
  // The frames start at columns -30000 and 30000 and are 2 wide, so they span -30000 to 30001,
  // which is 60002 columns, and as many rows. That makes 3600240004 pixels, more than a signed
  // 32-bit integer holds.
  far.xOffset = 30000;
  far.yOffset = 30000;
  EncodedFrame farther = fixtures::solidFrame(2, 2, 31);
  farther.xOffset = -30000;
  farther.yOffset = -30000;
  game.writeArchive("QZSHAPES.FLX", {EncodedShape{{far, farther}}, fixtures::countingShape(2, 40)});
  const SpritesRun run = runSpritesIn(game.path(), {"-q", "anim", "out"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "qzgfx-sprites: warning: " + joinedName({"STATIC", "QZSHAPES.FLX"}) +
                            " entry 0: its frames spread over 60002x60002 pixels, more "
                            "than an animation holds; left out\n");
  EXPECT_EQ(namesIn(game.path() / "out/QZSHAPES"), std::vector<std::string>{"0001.gif"});
}

// Each frame's picture is within bounds, but all of them together are not:
// one-pixel frames whose offsets alternate far apart stand on a picture of
// 16 million pixels each, and a row of frames of the widest width draws
// far more than their few bytes. Both are left out, the second before any
// frame is drawn.
TEST(SpritesAnimationLimitsTest, AnAnimationOfMorePixelsInAllThanAnAnimationHoldsIsLeftOutWithAWarning) {
  GameFolder game;
  game.writePalette(distinctPalette());
  EncodedShape alternating;
  // Seventeen is the fewest frames that pass the limit: a picture is 4001 * 4001 = 16008001
  // pixels, so 16 frames come to 256128016 and 17 to 272136017, against 268435456.
  for (int frame = 0; frame < 17; ++frame) {
    const std::int16_t offset = frame % 2 == 0 ? 0 : 4000;
    alternating.frames.push_back(fixtures::solidFrame(1, 1, 30 + frame, Compression::Rle, offset, offset));
  }
  // One coloured pixel keeps the encoded rows short although the picture is 32767 * 200 = 6553400
  // pixels. Forty such frames come to 262136000 and stay within the limit; the 41st brings
  // 268689400 and passes it.
  FrameImage wide(32767, 200);
  wide.at(0, 0) = 40;
  EncodedShape widest;
  widest.frames.assign(41, encodeFrame(wide, Compression::Rle, 0, 0));
  game.writeArchive("QZSHAPES.FLX", {alternating, widest, fixtures::countingShape(2, 50)});
  const SpritesRun run = runSpritesIn(game.path(), {"-q", "anim", "out"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "qzgfx-sprites: warning: " + joinedName({"STATIC", "QZSHAPES.FLX"}) +
                            " entry 0: its 17 frames on a picture of 4001x4001 pixels come "
                            "to 272136017, more than the 268435456 pixels an animation holds; left out\n"
                            "qzgfx-sprites: warning: " +
                            joinedName({"STATIC", "QZSHAPES.FLX"}) +
                            " entry 1: its frames come to more than the 268435456 pixels "
                            "an animation holds; left out\n");
  // The third entry is written under its own number, so leaving entries out neither stops the run
  // nor renumbers the files.
  EXPECT_EQ(namesIn(game.path() / "out/QZSHAPES"), std::vector<std::string>{"0002.gif"});
}

// The files must be equal byte for byte, whatever order the eight workers finish in. The names are
// compared first, with an assertion that ends the test, so the loop reads only files that both
// folders hold.
TEST(SpritesAnimationLimitsTest, ManyJobsWriteTheAnimationsOfOne) {
  GameFolder game;
  game.writePalette(distinctPalette());
  game.writeArchive("QZSHAPES.FLX", fixtures::gameSizedShapes(40, 3));
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "anim", "--jobs", "1", "one"}).status, 0);
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "anim", "--jobs", "8", "many"}).status, 0);
  const std::vector<std::string> names = namesIn(game.path() / "one/QZSHAPES");
  EXPECT_EQ(names.size(), 40u);
  ASSERT_EQ(namesIn(game.path() / "many/QZSHAPES"), names);
  for (const std::string& name : names)
    EXPECT_EQ(fileBytes(game.path() / "one/QZSHAPES" / name), fileBytes(game.path() / "many/QZSHAPES" / name)) << name;
}

}  // namespace
}  // namespace qzgfx

/*
 * Checks what the viewer draws by reading single pixels and text rows after a run: the frame at
 * its origin, the view with its outline, centre lines and save area box, and the two status rows.
 * The fixture supplies only the palette, so a test must write its own shapes archive before it
 * runs the viewer. Frames of one solid colour make it plain which layer a pixel came from.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::countingShape;
using fixtures::GameFolder;
using fixtures::pressing;
using fixtures::runViewerIn;
using fixtures::solidFrame;
using fixtures::testPalette;

constexpr int kBackground = 255;

class ViewAreaTest : public ::testing::Test {
 protected:
  // The palette is the same for all the tests here; the archive differs, and some tests write it
  // again between runs.
  void SetUp() override { folder.writePalette(testPalette()); }

  GameFolder folder;
};

TEST_F(ViewAreaTest, TheFirstFrameOfTheFirstNonEmptyEntryStandsAtTheOrigin) {
  EncodedShape shape;
  shape.frames.push_back(solidFrame(4, 3, 77, Compression::Rle, 1, 2));
  folder.writeArchive("QZSHAPES.FLX", {std::nullopt, std::nullopt, shape});
  const auto run = runViewerIn(folder);
  EXPECT_EQ(run.trimmedText(24), "Type: 2/2  Frame: 0/0");
  // Origin (160, 158) less the offsets (1, 2): the frame covers (159, 156)-(162, 158).
  for (int y = 155; y <= 159; ++y) {
    for (int x = 158; x <= 163; ++x) {
      const bool inFrame = x >= 159 && x <= 162 && y >= 156 && y <= 158;
      ASSERT_EQ(run.pixel(x, y), inFrame ? 77 : kBackground) << x << "," << y;
    }
  }
}

TEST_F(ViewAreaTest, TheStatusRowsNameTypeFrameAndSize) {
  // The entries start out empty, and entry 5 is the only one filled. The viewer must pass over 0
  // to 4, and the row shows the last entry's number, 1023, not the count of 1024.
  std::vector<EncodedEntry> entries(1024);
  EncodedShape shape = countingShape(8, 40);
  // Frame 2 gets a size of its own, so the size row can only be right if it follows the two steps
  // to the right.
  shape.frames[2] = solidFrame(32, 48, 90, Compression::Normal, 16, 47);
  entries[5] = shape;
  folder.writeArchive("QZSHAPES.FLX", entries);
  const auto run = runViewerIn(folder, pressing({keys::right, keys::right}));
  EXPECT_EQ(run.text(24), "Type: 5/1023  Frame: 2/7" + std::string(16, ' '));
  EXPECT_EQ(run.text(25), "Size: 32x48" + std::string(18, ' ') + "F1 for help");
  // Written in colour 15 on colour 0.
  bool sawText = false;
  // Text rows 24 and 25 are eight pixels high each and take up y 184 to 199. Rows left wholly
  // black would pass the colour check, which is why sawText must be set too.
  for (int y = 184; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int colour = run.pixel(x, y);
      ASSERT_TRUE(colour == 0 || colour == 15) << x << "," << y;
      sawText |= colour == 15;
    }
  }
  EXPECT_TRUE(sawText);
}

TEST_F(ViewAreaTest, CentreLinesCrossAtTheArchivesOriginAndGoAgainOnTheSecondPress) {
  folder.writeArchive("QZSHAPES.FLX", {countingShape(1, 40)});
  const auto once = runViewerIn(folder, pressing({KeyPress::character('c')}));
  // Both ends of each line are checked, just inside the outline. The pixel at (161, 100) lies on
  // neither line and shows that the vertical one is a single pixel wide.
  EXPECT_EQ(once.pixel(160, 1), 15);
  EXPECT_EQ(once.pixel(160, 181), 15);
  EXPECT_EQ(once.pixel(1, 158), 15);
  EXPECT_EQ(once.pixel(318, 158), 15);
  EXPECT_EQ(once.pixel(161, 100), kBackground);
  EXPECT_EQ(once.pixel(160, 158), 40);  // the frame is drawn over the lines

  const auto twice = runViewerIn(folder, pressing({KeyPress::character('C'), KeyPress::character('C')}));
  EXPECT_EQ(twice.pixel(160, 1), kBackground);
  EXPECT_EQ(twice.pixel(1, 158), kBackground);
}

TEST_F(ViewAreaTest, TheSaveAreaBoxOutlinesTheWholeViewAtFirst) {
  folder.writeArchive("QZSHAPES.FLX", {countingShape(1, 40)});
  const auto run = runViewerIn(folder, pressing({KeyPress::character('a')}));
  // The four corners and a point on the top and left sides. Below, (2, 2) shows that the box is
  // not filled, and (0, 0) that it lies inside the view's own outline.
  for (const auto& [x, y] : {std::pair{1, 1}, {318, 1}, {1, 181}, {318, 181}, {100, 1}, {1, 100}})
    EXPECT_EQ(run.pixel(x, y), 23) << x << "," << y;
  EXPECT_EQ(run.pixel(2, 2), kBackground);
  EXPECT_EQ(run.pixel(0, 0), 15);
}

TEST_F(ViewAreaTest, AFrameLargerThanTheViewDrawsOverTheFrameAndStatusRowsUntilTheNextDraw) {
  EncodedShape large;
  // Origin (160, 158) less offsets of the same size puts the frame's corner at (0, 0).
  large.frames.push_back(solidFrame(320, 200, 90, Compression::Rle, 160, 158));  // covers the whole screen
  large.frames.push_back(solidFrame(1, 1, 91));
  folder.writeArchive("QZSHAPES.FLX", {large, countingShape(1, 40)});
  const auto first = runViewerIn(folder);
  EXPECT_EQ(first.pixel(0, 0), 90);
  EXPECT_EQ(first.pixel(100, 183), 90);
  EXPECT_EQ(first.pixel(3, 195), 90);

  // The next drawing shows the view as a fresh start would: its outline,
  // the black strip under it and the status rows are whole again.
  const auto next = runViewerIn(folder, pressing({keys::right, keys::right}));
  EXPECT_EQ(next.pixel(0, 0), 15);
  EXPECT_EQ(next.pixel(319, 100), 15);
  EXPECT_EQ(next.pixel(100, 182), 15);
  EXPECT_EQ(next.pixel(100, 183), 0);
  EXPECT_EQ(next.pixel(5, 5), kBackground);
  EXPECT_EQ(next.trimmedText(24), "Type: 1/1  Frame: 0/0");
  // With entry 0 empty, a fresh start opens on the same entry 1, frame 0, so the two screens can
  // be compared whole. The archive may be replaced only now, after the run that needed the large
  // frame.
  folder.writeArchive("QZSHAPES.FLX", {std::nullopt, countingShape(1, 40)});
  EXPECT_EQ(next.screen().pixels(), runViewerIn(folder).screen().pixels());
}

TEST_F(ViewAreaTest, AnUnknownCompressionEndsTheProgramWithItsNumber) {
  for (const auto& [compression, message] :
       {std::pair{2, "Unknown compression type: 2 "}, std::pair{-1, "Unknown compression type:-1 "}}) {
    EncodedShape shape;
    shape.frames.push_back(solidFrame(2, 2, 50));
    shape.frames.back().compression = static_cast<std::int16_t>(compression);
    folder.writeArchive("QZSHAPES.FLX", {shape});
    const auto run = runViewerIn(folder, pressing({keys::right}));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.screen().mode(), ScreenMode::Text);
    // One character more than the message is compared, so a longer number or further text straight
    // after it would fail.
    EXPECT_EQ(run.text(1).substr(0, std::string(message).size() + 1), std::string(message) + " ");
    EXPECT_EQ(run.trimmedText(2), "");
  }
}

}  // namespace
}  // namespace qzgfx

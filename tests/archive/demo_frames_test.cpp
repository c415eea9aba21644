// Every frame of the demo archives draws exactly as the row data says, byte
// by byte and pixel by pixel, wherever it lies on or across the screen.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive_index.h"
#include "archive/frame_decoder.h"
#include "archive/shape_frames.h"
#include "demo_data.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

// The decoding of a frame as it reads on paper, kept here as the yardstick:
// one byte read and one pixel drawn at a time, ending where the file ends.
void decodeByteByByte(InputFile& archive, const FrameHeader& header, const RowStartTable& rows, int frameLeft,
                      int frameTop, Display& display) {
  const bool rle = header.compression == static_cast<std::int16_t>(Compression::Rle);
  for (int row = 0; row < rows.rowCount; ++row) {
    const int y = frameTop + row;
    archive.seek(rows.starts[row]);
    int column = archive.readByte();
    while (column < header.width && !archive.pastEnd()) {
      const int runByte = archive.readByte();
      if (archive.pastEnd()) return;
      const int x = frameLeft + column;
      int length = rle ? runByte / 2 : runByte;
      if (rle && runByte % 2 == 1) {
        const int colour = archive.readByte();
        if (archive.pastEnd()) return;
        display.drawLine(x, y, x + length - 1, y, colour);
      } else {
        for (int i = 0; i < length; ++i) {
          const int colour = archive.readByte();
          if (archive.pastEnd()) return;
          display.plotPixel(x + i, y, colour);
        }
      }
      column += length;
      if (column < header.width) column += archive.readByte();
    }
    if (archive.pastEnd()) return;
  }
}

// A screen that is not one colour, so that every gap a frame leaves shows.
Display patternedScreen() {
  Display display;
  display.enterGraphicsMode();
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) display.plotPixel(x, y, 200 + (x + 3 * y) % 13);
  return display;
}

struct Placement {
  std::string where;
  int left;
  int top;
};

// As the viewer places it, and across each edge of the screen.
std::vector<Placement> placements(const FrameHeader& header, int originX, int originY) {
  const int width = header.width;
  const int height = header.height;
  return {{"at the origin", originX - header.xOffset, originY - header.yOffset},
          {"across the left edge", -width / 2, 10},
          {"across the top edge", 10, -height / 2},
          {"across the right edge", kScreenWidth - width / 2, 10},
          {"across the bottom edge", 10, kScreenHeight - height / 2}};
}

class DemoFramesTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::ostringstream errors;
    ASSERT_TRUE(writeDemoGameFolder(folder.path(), errors)) << errors.str();
  }

  testing::GameFolder folder;
};

TEST_P(DemoFramesTest, EveryFrameDrawsAsItsRowsSayWhereverItLies) {
  InputFile archive;
  ASSERT_TRUE(archive.open(folder.path() / "STATIC" / GetParam()));
  const auto index = std::make_unique<ArchiveIndex>();
  const auto frames = std::make_unique<ShapeFrameTable>();
  RowStartTable rows;
  FrameHeader header;
  const std::int16_t lastEntry = readArchiveIndex(archive, *index);
  const Display before = patternedScreen();
  int framesDrawn = 0;
  for (int entry = 0; entry <= lastEntry; ++entry) {
    if (index->sizes[entry] < 1) continue;
    const std::int16_t frameCount = readShapeFrameTable(archive, index->starts[entry], *frames);
    for (std::int16_t frame = 0; frame < frameCount; ++frame) {
      ASSERT_EQ(readFrameHeader(archive, *frames, frameCount, frame, header, rows), FrameHeaderRead::Read);
      for (const Placement& placement : placements(header, 160, 158)) {
        Display expected = before;
        decodeByteByByte(archive, header, rows, placement.left, placement.top, expected);
        Display drawn = before;
        decodeFrame(archive, header, rows, placement.left, placement.top, drawn);
        const std::string what =
            "entry " + std::to_string(entry) + " frame " + std::to_string(frame) + " " + placement.where;
        ASSERT_EQ(drawn.pixels(), expected.pixels()) << what;
        // A back end shows the screen again only when its revision moved.
        if (drawn.pixels() != before.pixels()) {
          ASSERT_NE(drawn.pixelRevision(), before.pixelRevision()) << what;
        }
      }
      ++framesDrawn;
    }
  }
  EXPECT_GT(framesDrawn, 10);
}

INSTANTIATE_TEST_SUITE_P(Archives, DemoFramesTest, ::testing::Values("QZSHAPES.FLX", "QZGUMPS.FLX", "QZFONTS.FLX"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param.substr(0, info.param.find('.'));
                         });

}  // namespace
}  // namespace qzgfx

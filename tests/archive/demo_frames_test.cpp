// Every frame of the demo archives draws exactly as the row data says, byte
// by byte and pixel by pixel, wherever it lies on or across the screen, and
// draws on a canvas of its own size as it does on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive_index.h"
#include "archive/frame_canvas.h"
#include "archive/frame_decoder.h"
#include "archive/shape_frames.h"
#include "demo/demo_data.h"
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
// Patterns of two shifts differ at every pixel.
Display patternedScreen(int shift = 0) {
  Display display;
  display.enterGraphicsMode();
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) display.plotPixel(x, y, 200 + (x + 3 * y + shift) % 13);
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
    ASSERT_TRUE(archive.open(folder.path() / "STATIC" / GetParam()));
    lastEntry = readArchiveIndex(archive, *index);
  }

  // Calls draw(entry, frame) with each frame's header and rows read.
  template <typename Draw>
  void forEachFrame(Draw draw) {
    for (int entry = 0; entry <= lastEntry; ++entry) {
      if (index->sizes[entry] < 1) continue;
      const std::int16_t frameCount = readShapeFrameTable(archive, index->starts[entry], *frames);
      for (std::int16_t frame = 0; frame < frameCount; ++frame) {
        ASSERT_EQ(readFrameHeader(archive, *frames, frameCount, frame, header, rows), FrameHeaderRead::Read);
        draw("entry " + std::to_string(entry) + " frame " + std::to_string(frame));
        if (HasFatalFailure()) return;
      }
    }
  }

  fixtures::GameFolder folder;
  InputFile archive;
  std::unique_ptr<ArchiveIndex> index = std::make_unique<ArchiveIndex>();
  std::unique_ptr<ShapeFrameTable> frames = std::make_unique<ShapeFrameTable>();
  std::int16_t lastEntry = -1;
  FrameHeader header;
  RowStartTable rows;
};

TEST_P(DemoFramesTest, EveryFrameDrawsAsItsRowsSayWhereverItLies) {
  const Display before = patternedScreen();
  int framesDrawn = 0;
  forEachFrame([&](const std::string& frame) {
    for (const Placement& placement : placements(header, 160, 158)) {
      Display expected = before;
      decodeByteByByte(archive, header, rows, placement.left, placement.top, expected);
      Display drawn = before;
      decodeFrame(archive, header, rows, placement.left, placement.top, drawn);
      const std::string what = frame + " " + placement.where;
      ASSERT_EQ(drawn.pixels(), expected.pixels()) << what;
      // A back end shows the screen again only when its revision moved.
      if (drawn.pixels() != before.pixels()) {
        ASSERT_NE(drawn.pixelRevision(), before.pixelRevision()) << what;
      }
    }
    ++framesDrawn;
  });
  EXPECT_GT(framesDrawn, 10);
}

// The screen is drawn on over two patterns: a pixel that comes out the same
// on both was drawn, in that colour, and one that does not is a gap. A frame
// wider than the screen is compared at both of its ends.
TEST_P(DemoFramesTest, EveryFrameDrawsOnACanvasOfItsSizeAsOnTheScreen) {
  const Display first = patternedScreen();
  const Display second = patternedScreen(5);
  int gaps = 0;
  int framesDrawn = 0;
  forEachFrame([&](const std::string& frame) {
    FrameCanvas canvas(header.width, rows.rowCount);
    decodeFrame(archive, header, rows, 0, 0, canvas);
    const FrameImage picture = canvas.picture();
    const int top = (kScreenHeight - rows.rowCount) / 2;
    const std::vector<int> lefts = header.width <= kScreenWidth ? std::vector<int>{(kScreenWidth - header.width) / 2}
                                                                : std::vector<int>{0, kScreenWidth - header.width};
    for (const int left : lefts) {
      Display onFirst = first;
      decodeFrame(archive, header, rows, left, top, onFirst);
      Display onSecond = second;
      decodeFrame(archive, header, rows, left, top, onSecond);
      for (int y = 0; y < picture.height; ++y) {
        for (int x = std::max(0, -left); x < std::min<int>(picture.width, kScreenWidth - left); ++x) {
          const std::uint8_t drawn = onFirst.pixel(left + x, top + y);
          const int expected = drawn == onSecond.pixel(left + x, top + y) ? drawn : FrameImage::kTransparent;
          ASSERT_EQ(picture.at(x, y), expected) << frame << " at (" << x << ", " << y << ")";
        }
      }
    }
    gaps += static_cast<int>(std::count(picture.pixels.begin(), picture.pixels.end(), FrameImage::kTransparent));
    ++framesDrawn;
  });
  EXPECT_GT(framesDrawn, 10);
  EXPECT_GT(gaps, 0);
}

INSTANTIATE_TEST_SUITE_P(Archives, DemoFramesTest, ::testing::Values("QZSHAPES.FLX", "QZGUMPS.FLX", "QZFONTS.FLX"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param.substr(0, info.param.find('.'));
                         });

}  // namespace
}  // namespace qzgfx

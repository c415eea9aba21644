#include "archive/archive_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "archive/archive_reader.h"
#include "archive/frame_canvas.h"
#include "archive/frame_decoder.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

// A picture as the decoder can draw one on a frame of a width: pixels in
// the frame's columns, one run going on past the width, and column -1 with
// column 0 in an RLE frame.
FrameImage drawablePicture(std::mt19937& random, int width, int height, bool rle, int& left) {
  const int past = std::uniform_int_distribution<int>(0, rle ? 100 : 240)(random);
  left = rle && random() % 2 == 0 ? -1 : 0;
  FrameImage picture(width + past - left, height);
  const int density = std::uniform_int_distribution<int>(0, 10)(random);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int column = x + left;
      if (column >= width - 1 && past > 0 && random() % 4 != 0) {
        // The run past the width starts inside it and leaves no gap.
        for (int at = std::max(0, width - 1 - left); at < picture.width; ++at)
          picture.at(at, y) = static_cast<int>(random() % 4);
        break;
      }
      if (column < width && static_cast<int>(random() % 10) < density)
        picture.at(x, y) = static_cast<int>(random() % (density < 5 ? 3 : 256));
    }
    if (left == -1 && picture.at(0, y) != FrameImage::kTransparent && picture.at(1, y) == FrameImage::kTransparent)
      picture.at(1, y) = 7;
  }
  return picture;
}

// Rows made of a picture draw exactly that picture, of any width and kind,
// and none is longer than the bound that an export reckons with.
TEST(EncodeDrawingTest, TheRowsDrawExactlyThePictureAndStayWithinTheirBound) {
  std::mt19937 random(11);
  for (int round = 0; round < 400; ++round) {
    const int width = std::uniform_int_distribution<int>(1, round % 5 == 0 ? 2000 : 40)(random);
    const int height = std::uniform_int_distribution<int>(1, 6)(random);
    const bool rle = round % 2 == 0;
    int left = 0;
    const FrameImage picture = drawablePicture(random, width, height, rle, left);
    SCOPED_TRACE("round " + std::to_string(round));
    std::string problem;
    const Compression compression = rle ? Compression::Rle : Compression::Normal;
    auto rows = encodeDrawing(picture, left, width, compression, problem);
    ASSERT_TRUE(rows) << problem;
    for (const auto& row : *rows) ASSERT_LE(row.size(), longestDrawnRowBytes(picture.width));
    EncodedFrame frame{static_cast<std::int16_t>(compression),
                       static_cast<std::int16_t>(width),
                       static_cast<std::int16_t>(height),
                       0,
                       0,
                       std::move(*rows)};
    fixtures::GameFolder folder;
    folder.writeArchive("QZSHAPES.FLX", {EncodedShape{{frame}}});
    ArchiveReader reader;
    ASSERT_TRUE(reader.open(folder.path() / "STATIC/QZSHAPES.FLX"));
    reader.loadShape(0);
    reader.loadFrame(0);
    FrameCanvas canvas(picture.width, height, left);
    decodeFrame(reader.file(), reader.header(), reader.rows(), 0, 0, canvas);
    ASSERT_EQ(canvas.picture().pixels, picture.pixels);
  }
}

// Pixels that no row can draw are refused, with the reason.
TEST(EncodeDrawingTest, APictureThatNoRowsCanDrawIsRefused) {
  FrameImage picture(6, 1);
  std::string problem;
  picture.at(0, 0) = 5;  // column -1, in a Normal frame
  picture.at(1, 0) = 6;
  EXPECT_FALSE(encodeDrawing(picture, -1, 5, Compression::Normal, problem));
  EXPECT_NE(problem.find("column -1"), std::string::npos) << problem;
  picture = FrameImage(8, 1);
  picture.at(7, 0) = 5;  // past the width, after a gap
  EXPECT_FALSE(encodeDrawing(picture, 0, 5, Compression::Rle, problem));
  EXPECT_NE(problem.find("must go on from a run"), std::string::npos) << problem;
  picture = FrameImage(300, 1);
  for (int& pixel : picture.pixels) pixel = 3;  // 200 columns past a width of 100
  EXPECT_FALSE(encodeDrawing(picture, 0, 100, Compression::Rle, problem));
  EXPECT_NE(problem.find("further than one run"), std::string::npos) << problem;
}

}  // namespace
}  // namespace qzgfx

/*
 * Builds a small archive of awkward frames, each paired with the picture a viewer draws of it, or
 * with none. Some pictures are painted pixel by pixel and encoded at full height, while the
 * expected copy is cut to the rows that are drawn; other frames are written as raw rows with the
 * expected picture beside them. oddEntries() takes its frames from oddShapes() and sets the two
 * groups among empty entries, so a test can read the bytes from one and the expectations from the
 * other.
 */
#include "odd_archive.h"

#include "support/game_folder.h"

namespace qzgfx::fixtures {
namespace {

constexpr int kDrawnRows = 200;

// Colours run from 20 to 219, and about one pixel in eleven stays a gap: with seed 1, row 0 has
// gaps at x = 3 and x = 14, where x * 7 + 1 is 22 and 99.
FrameImage patterned(int width, int height, int seed) {
  FrameImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x * 7 + y * 3 + seed) % 11 != 0) image.at(x, y) = (x + 2 * y + seed) % 200 + 20;
  return image;
}

// Long runs of one colour, which RLE stores in few bytes.
FrameImage banded(int width, int height) {
  FrameImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x + y) % 97 >= 3) image.at(x, y) = 20 + (x / 40 + y / 25) % 200;
  return image;
}

// The 256 indexes fill rows 0 to 7, ending with 255 at (31, 7); row 8 is left as gaps.
FrameImage everyColourWithGaps() {
  FrameImage image(32, 9);
  for (int index = 0; index < 256; ++index) image.at(index % 32, index / 32) = index;
  return image;
}

FrameImage rowPicture(std::vector<int> pixels) {
  FrameImage image(static_cast<int>(pixels.size()), 1);
  image.pixels = std::move(pixels);
  return image;
}

// The viewer draws no more than the first 200 rows of a frame.
FrameImage asDrawn(FrameImage image) {
  for (int y = kDrawnRows; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.at(x, y) = FrameImage::kTransparent;
  // The height must be lowered before the resize that uses it: 700x250 keeps 700 * 200 = 140000
  // pixels.
  image.height = std::min(image.height, kDrawnRows);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  return image;
}

// The frame is encoded with all its rows; asDrawn() cuts only its own copy.
OddFrame encoded(const FrameImage& image, Compression compression, std::int16_t xOffset, std::int16_t yOffset) {
  return {encodeFrame(image, compression, xOffset, yOffset), asDrawn(image)};
}

}  // namespace

std::vector<std::vector<OddFrame>> oddShapes() {
  constexpr int T = FrameImage::kTransparent;
  FrameImage noGaps(330, 60);
  for (int y = 0; y < noGaps.height; ++y)
    for (int x = 0; x < noGaps.width; ++x) noGaps.at(x, y) = (x / 10 + y) % 256;
  EncodedFrame unknownCompression = rowFrame(Compression::Normal, 4, {0, 1, 5});
  unknownCompression.compression = 2;
  EncodedFrame noWidth{0, 0, 3, 1, 1, {{0}, {0}, {0}}};
  EncodedFrame noHeight{1, 5, 0, 0, 0, {}};
  // In the raw rows below, a run is a count of columns to skip, a length byte and its colours. In
  // RLE the lowest bit of the length byte marks a repeat and the other bits are the length: 1 is a
  // repeat of 0, 5 a repeat of 2, and 4 two colours given one by one.
  return {
      {
          encoded(patterned(20, 12, 1), Compression::Rle, -7, -300),
          encoded(banded(700, 250), Compression::Rle, 350, 249),
          encoded(noGaps, Compression::Normal, 0, 0),
          encoded(everyColourWithGaps(), Compression::Rle, 16, 8),
          encoded(FrameImage(5, 5), Compression::Normal, 2, 2),
      },
      {
          // Normal: a five-pixel run from column 1 of a frame 4 wide.
          {rowFrame(Compression::Normal, 4, {1, 5, 10, 11, 12, 13, 14}), rowPicture({T, 10, 11, 12})},
          // RLE: a repeat of length 0 at column 2 colours columns 1 and 2; a repeat of 88 then covers column 2.
          {rowFrame(Compression::Rle, 6, {2, 1, 77, 0, 5, 88, 0, 4, 5, 6}), rowPicture({T, 77, 88, 88, 5, 6})},
          // RLE: a repeat of length 0 at column 0 colours columns -1 and 0.
          {rowFrame(Compression::Rle, 3, {0, 1, 99, 1, 4, 1, 2}), rowPicture({99, 1, 2})},
          {noWidth, std::nullopt},
          {noHeight, std::nullopt},
          {unknownCompression, std::nullopt},
      },
  };
}

std::vector<EncodedEntry> oddEntries() {
  const auto shapes = oddShapes();
  // Keeps the order, so frame i of an entry belongs to picture i of its group.
  auto shapeOf = [](const std::vector<OddFrame>& frames) {
    EncodedShape shape;
    for (const OddFrame& frame : frames) shape.frames.push_back(frame.frame);
    return shape;
  };
  return {std::nullopt,       shapeOf(shapes[0]), std::nullopt, std::nullopt,
          shapeOf(shapes[1]), EncodedShape{},     std::nullopt};
}

}  // namespace qzgfx::fixtures

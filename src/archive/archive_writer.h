#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/archive_layout.h"
#include "archive/shape_frames.h"
#include "platform/display.h"

namespace qzgfx {

// Writes archives and palettes in the game's formats: the demo data and the
// tests' game folders are both made here.

// A frame as stored: its header fields and each row's bytes (first skip, then
// run byte, run data and skip groups) exactly as they go into the file.
// A frame's record must stay under 64 KiB: its size and row offsets are
// 16-bit numbers in the file.
// The header's height and the rows stored need not agree: the viewer reads
// the offsets of no more than the first 200 rows. With sharedRows, rows of
// the same bytes are stored once and their offsets all point there.
struct EncodedFrame {
  std::int16_t compression = 0;
  std::int16_t width = 0;
  std::int16_t height = 0;
  std::int16_t xOffset = 0;
  std::int16_t yOffset = 0;
  std::vector<std::vector<std::uint8_t>> rows;
  bool sharedRows = false;
};

struct EncodedShape {
  std::vector<EncodedFrame> frames;
};

// An archive entry: a shape, or nothing for an empty entry.
using EncodedEntry = std::optional<EncodedShape>;

// Where the writer put things, as 0-based offsets into the archive.
struct ArchiveLayout {
  struct Entry {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::vector<std::uint32_t> frameOffsets;
  };
  std::vector<Entry> entries;
};

struct BuiltArchive {
  std::vector<std::uint8_t> bytes;
  ArchiveLayout layout;
};

BuiltArchive buildArchive(const std::vector<EncodedEntry>& entries);

// A frame's record as the archive holds it: the header, the row offsets and
// the rows.
std::vector<std::uint8_t> frameRecord(const EncodedFrame& frame);

// A shape's record, built frame by frame: its frame table, then the frames'
// records, where several frames may share one.
class ShapeRecordBuilder {
 public:
  explicit ShapeRecordBuilder(std::size_t frameCount);

  // The next frame, with a record of its own; returns where the record lies.
  std::uint32_t addFrame(std::span<const std::uint8_t> record);
  // The next frame, sharing the record of an earlier frame.
  void repeatFrame(std::size_t earlierFrame);
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  void setRow(std::size_t frame, std::uint32_t offset, std::uint32_t size);

  std::vector<std::uint8_t> bytes_;
  std::size_t framesAdded_ = 0;
};

// An archive of a given number of entries, built shape by shape; entries
// without a shape are empty, and several entries may share one shape.
class ArchiveBuilder {
 public:
  explicit ArchiveBuilder(std::size_t entryCount);

  // The shape of an entry; returns where its record lies.
  std::uint32_t addShape(std::size_t entry, std::span<const std::uint8_t> shapeRecord);
  // An entry whose shape is that of another, added before.
  void shareShape(std::size_t entry, std::size_t withEntry);
  std::size_t size() const { return bytes_.size(); }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// A picture to store as a frame: palette indices, kTransparent where the
// frame leaves the screen as it is.
struct FrameImage {
  static constexpr int kTransparent = -1;
  int width = 0;
  int height = 0;
  std::vector<int> pixels;  // row by row from the top

  FrameImage(int width, int height) : width(width), height(height), pixels(width * height, kTransparent) {}
  int& at(int x, int y) { return pixels[y * width + x]; }
  int at(int x, int y) const { return pixels[y * width + x]; }
};

// Encodes a picture as Normal or RLE rows; the origin lies xOffset pixels
// right of and yOffset pixels below the picture's top-left pixel.
EncodedFrame encodeFrame(const FrameImage& image, Compression compression, std::int16_t xOffset, std::int16_t yOffset);

// The rows that make the decoder draw exactly a picture on a frame of
// frameWidth columns, with the picture's column 0 at the frame's column
// left: its pixels, and gaps where it is transparent. Pixels outside the
// frame's columns are drawn as the decoder lets rows draw them: past the
// width by the one run that starts inside it and reaches on, and in column
// -1 (of an RLE frame) by a repeat of length 0 at column 0, which colours
// column 0 as well. Nothing, with the reason in problem, for a picture that
// no rows can draw so.
std::optional<std::vector<std::vector<std::uint8_t>>> encodeDrawing(const FrameImage& picture, int left, int frameWidth,
                                                                    Compression compression, std::string& problem);

// No row that encodeDrawing makes of a picture of that width, or of a frame
// of that width without a picture, is longer: its runs, skips and colours
// take at most two bytes a column.
inline std::size_t longestDrawnRowBytes(int width) { return 2 * static_cast<std::size_t>(std::max(width, 0)) + 8; }

// The palette file: four unread bytes, then 768 bytes of 6-bit components.
std::vector<std::uint8_t> buildPaletteFile(std::span<const std::uint8_t, kPaletteBytes> palette);

}  // namespace qzgfx

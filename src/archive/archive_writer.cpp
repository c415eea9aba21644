/*
 * Turns pictures into the bytes of an archive, from the inside out. Rows of pixels become
 * alternating skips and runs, frameRecord puts the rows behind a frame's header, and the two
 * builders put frame records behind a frame table and shape records behind the entry table. Both
 * builders reserve their table at full length when made and then append, so counts must be known
 * first and offsets handed out stay right. encodeFrame takes pixels inside the frame;
 * encodeDrawing also takes pixels outside it and refuses what no row can draw.
 */
#include "archive/archive_writer.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "archive/palette_file.h"
#include "platform/little_endian.h"

namespace qzgfx {
namespace {

constexpr int kMaxByte = 255;
// An RLE count byte holds twice the length, plus 1 for a repeat: 2 * 127 + 1 = 255 is the most
// that fits.
constexpr int kMaxRlePixels = 127;
// A repeat costs two bytes, as much as a pair among literals, so it pays from three equal pixels
// on.
constexpr int kMinRepeat = 3;

// Skips longer than a byte are split by runs of no pixels.
void appendSkip(std::vector<std::uint8_t>& row, int skip) {
  // A skip of 600 becomes 255, 0, 255, 0, 90. Exactly 255 stays one byte, with no empty run after
  // it.
  while (skip > kMaxByte) {
    row.push_back(kMaxByte);
    row.push_back(0);
    skip -= kMaxByte;
  }
  row.push_back(static_cast<std::uint8_t>(skip));
}

void appendNormalRun(std::vector<std::uint8_t>& row, const int* pixels, int length) {
  for (int done = 0; done < length;) {
    const int count = std::min(length - done, kMaxByte);
    row.push_back(static_cast<std::uint8_t>(count));
    for (int i = 0; i < count; ++i) row.push_back(static_cast<std::uint8_t>(pixels[done + i]));
    done += count;
    // 300 pixels become 255 and its pixels, a skip of 0, then 45 and its pixels, since a skip
    // stands between two runs.
    if (done < length) row.push_back(0);
  }
}

void appendRleRun(std::vector<std::uint8_t>& row, const int* pixels, int length) {
  int done = 0;
  bool first = true;
  auto startRun = [&] {
    if (!first) row.push_back(0);
    first = false;
  };
  // Pixels 5 5 6 6 6 give 4, 5, 5 for two literals, a skip of 0, then 7, 6 for a repeat of three.
  while (done < length) {
    int same = 1;
    while (done + same < length && same < kMaxRlePixels && pixels[done + same] == pixels[done]) ++same;
    if (same >= kMinRepeat) {
      startRun();
      row.push_back(static_cast<std::uint8_t>(2 * same + 1));
      row.push_back(static_cast<std::uint8_t>(pixels[done]));
      done += same;
      continue;
    }
    // Literals run up to the next three equal pixels. No such three start at done, or the repeat
    // above would have taken them, so literal ends at 1 or more and the loop moves on.
    int literal = 0;
    while (done + literal < length && literal < kMaxRlePixels) {
      int ahead = 1;
      while (done + literal + ahead < length && ahead < kMinRepeat &&
             pixels[done + literal + ahead] == pixels[done + literal])
        ++ahead;
      if (ahead >= kMinRepeat) break;
      ++literal;
    }
    startRun();
    row.push_back(static_cast<std::uint8_t>(2 * literal));
    for (int i = 0; i < literal; ++i) row.push_back(static_cast<std::uint8_t>(pixels[done + i]));
    done += literal;
  }
}

// Columns 0..width - 1 of a row, all inside the frame.
std::vector<std::uint8_t> encodeRow(const int* pixels, int width, Compression compression) {
  // Two transparent pixels, two of colour 5 and one transparent give 2, 2, 5, 5, 1 in a normal
  // frame. A row that ends with colour gets no last skip.
  std::vector<std::uint8_t> row;
  int column = 0;
  while (column < width) {
    int gap = 0;
    while (column + gap < width && pixels[column + gap] == FrameImage::kTransparent) ++gap;
    appendSkip(row, gap);
    column += gap;
    if (column >= width) break;
    int span = 0;
    while (column + span < width && pixels[column + span] != FrameImage::kTransparent) ++span;
    if (compression == Compression::Rle) {
      appendRleRun(row, pixels + column, span);
    } else {
      appendNormalRun(row, pixels + column, span);
    }
    column += span;
  }
  if (row.empty()) row.push_back(0);
  return row;
}

std::string pixelAt(int x, int y) { return "the pixel at (" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// One run of the pixels, which the row then ends with.
void appendLastRun(std::vector<std::uint8_t>& row, const int* pixels, int length, Compression compression) {
  // The length is not split here, so it must already fit one count byte: up to 255, or 127 for
  // RLE.
  if (compression == Compression::Normal) {
    row.push_back(static_cast<std::uint8_t>(length));
  } else if (std::all_of(pixels, pixels + length, [pixels](int pixel) { return pixel == pixels[0]; })) {
    row.push_back(static_cast<std::uint8_t>(2 * length + 1));
    row.push_back(static_cast<std::uint8_t>(pixels[0]));
    return;
  } else {
    row.push_back(static_cast<std::uint8_t>(2 * length));
  }
  for (int i = 0; i < length; ++i) row.push_back(static_cast<std::uint8_t>(pixels[i]));
}

// Row y of a picture whose column 0 is the frame's column left.
std::optional<std::vector<std::uint8_t>> encodeRowExactly(const FrameImage& picture, int y, int left, int width,
                                                          Compression compression, std::string& problem) {
  const int* pixels = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
  auto at = [&](int column) {
    const int x = column - left;
    return x >= 0 && x < picture.width ? pixels[x] : FrameImage::kTransparent;
  };
  // -2 stands for a row without pixels; it lies left of column -1, the leftmost that can be drawn,
  // so the checks below pass it by.
  int rightmost = -2;
  for (int x = picture.width - 1; x >= 0; --x) {
    if (pixels[x] == FrameImage::kTransparent) continue;
    rightmost = left + x;
    break;
  }
  for (int x = 0; x < picture.width && left + x < -1; ++x) {
    if (pixels[x] == FrameImage::kTransparent) continue;
    problem = pixelAt(x, y) + " lies left of column -1 of the frame, where no row draws";
    return std::nullopt;
  }
  if (rightmost >= 0 && width <= 0) {
    problem = pixelAt(rightmost - left, y) + " lies in a frame of no width, which draws nothing";
    return std::nullopt;
  }

  std::vector<std::uint8_t> row;
  // The three bytes are a skip of 0, the count 2 * 0 + 1 and the colour. Since they also paint
  // column 0, that column must have a pixel of its own to put back.
  if (at(-1) != FrameImage::kTransparent) {
    if (compression != Compression::Rle || at(0) == FrameImage::kTransparent) {
      problem = pixelAt(-1 - left, y) +
                " lies in column -1 of the frame, which only a repeat of length 0 at column 0 of an RLE frame "
                "draws, and column 0 with it";
      return std::nullopt;
    }
    // The repeat colours columns -1 and 0; the row's runs then paint column 0 again.
    row = {0, 1, static_cast<std::uint8_t>(at(-1))};
  }

  // Frame columns 0 up to the width, and past it as far as the row draws.
  const int limit = std::max(width, rightmost + 1);
  std::vector<int> columns(static_cast<std::size_t>(std::max(limit, 0)));
  for (int column = 0; column < limit; ++column) columns[column] = at(column);
  // The second test catches a row without pixels from column 0 on when the width is negative as
  // well.
  if (rightmost < width || rightmost < 0) {
    const std::vector<std::uint8_t> inside = encodeRow(columns.data(), width, compression);
    row.insert(row.end(), inside.begin(), inside.end());
    return row;
  }

  // Past the width only one run draws: the last, which starts inside it.
  int spanStart = rightmost;
  while (spanStart > 0 && columns[spanStart - 1] != FrameImage::kTransparent) --spanStart;
  const int longestRun = compression == Compression::Rle ? kMaxRlePixels : kMaxByte;
  // The last run is made as long as allowed, so that it starts as far left as it can. With width
  // 100, an RLE span of columns 0 to 150 ends in a run from 150 - 127 + 1 = 24, and columns 0 to
  // 23 are coded before it.
  const int lastRunStart = std::max(spanStart, rightmost - longestRun + 1);
  // A span that starts past the width also has lastRunStart past it, so this test comes first to
  // give the closer reason.
  if (spanStart >= width) {
    problem = "the pixels of row " + std::to_string(y) +
              " past the frame's width must go on from a run that starts inside it";
    return std::nullopt;
  }
  if (lastRunStart >= width) {
    problem = "row " + std::to_string(y) + " reaches " + std::to_string(rightmost - width + 1) +
              " pixels past the frame's width, further than one run starting inside it can";
    return std::nullopt;
  }
  // Nothing comes before the run, and the test of columns[lastRunStart - 1] below would read in
  // front of the vector.
  if (lastRunStart == 0) {
    row.push_back(0);
  } else {
    const std::vector<std::uint8_t> before = encodeRow(columns.data(), lastRunStart, compression);
    row.insert(row.end(), before.begin(), before.end());
    // The runs before end inside the width, where a skip follows them.
    if (columns[lastRunStart - 1] != FrameImage::kTransparent) row.push_back(0);
  }
  appendLastRun(row, columns.data() + lastRunStart, rightmost - lastRunStart + 1, compression);
  return row;
}

}  // namespace

std::vector<std::uint8_t> frameRecord(const EncodedFrame& frame) {
  std::vector<std::uint8_t> record(kRowOffsetsOffset, 0);
  putUInt16(record, kCompressionOffset, static_cast<std::uint16_t>(frame.compression));
  putUInt16(record, kWidthOffset, static_cast<std::uint16_t>(frame.width));
  putUInt16(record, kHeightOffset, static_cast<std::uint16_t>(frame.height));
  putUInt16(record, kXOffsetOffset, static_cast<std::uint16_t>(frame.xOffset));
  putUInt16(record, kYOffsetOffset, static_cast<std::uint16_t>(frame.yOffset));
  const std::size_t rowCount = frame.rows.size();
  // Room for the offset words comes first, so that record.size() is the place of the next row's
  // bytes.
  record.resize(kRowOffsetsOffset + 2 * rowCount);
  // Each row's bytes, as a string for its hash, and where they are stored.
  std::unordered_map<std::string, std::size_t> stored;
  for (std::size_t row = 0; row < rowCount; ++row) {
    // A row's offset counts from its own offset word.
    const std::size_t offsetWord = kRowOffsetsOffset + 2 * row;
    std::size_t rowStart = record.size();
    bool storedBefore = false;
    if (frame.sharedRows) {
      // try_emplace keeps the earlier place when the same bytes are known. Three equal rows are
      // stored once at 24, and their words at 18, 20 and 22 hold 6, 4 and 2.
      const auto [place, isNew] =
          stored.try_emplace(std::string(frame.rows[row].begin(), frame.rows[row].end()), record.size());
      rowStart = place->second;
      storedBefore = !isNew;
    }
    putUInt16(record, offsetWord, static_cast<std::uint32_t>(rowStart - offsetWord));
    if (!storedBefore) record.insert(record.end(), frame.rows[row].begin(), frame.rows[row].end());
  }
  return record;
}

// The zeroed table has a row for each frame and the records follow it, so adding more than
// frameCount frames would write table rows over them.
ShapeRecordBuilder::ShapeRecordBuilder(std::size_t frameCount)
    : bytes_(kFrameTableOffset + kFrameRowBytes * frameCount, 0) {
  putUInt16(bytes_, kFrameCountOffset, static_cast<std::uint32_t>(frameCount));
}

// The low byte goes first: 0x012345 is stored as 45 23 01. The fourth byte of the row stays 0.
void ShapeRecordBuilder::setRow(std::size_t frame, std::uint32_t offset, std::uint32_t size) {
  const std::size_t at = kFrameTableOffset + kFrameRowBytes * frame;
  bytes_[at] = static_cast<std::uint8_t>(offset & 0xFF);
  bytes_[at + 1] = static_cast<std::uint8_t>((offset >> 8) & 0xFF);
  bytes_[at + 2] = static_cast<std::uint8_t>((offset >> 16) & 0xFF);
  putUInt16(bytes_, at + kFrameSizeOffset, size);
}

std::uint32_t ShapeRecordBuilder::addFrame(std::span<const std::uint8_t> record) {
  const auto offset = static_cast<std::uint32_t>(bytes_.size());
  setRow(framesAdded_++, offset, static_cast<std::uint32_t>(record.size()));
  bytes_.insert(bytes_.end(), record.begin(), record.end());
  return offset;
}

// Gives the next frame the table row of one already added, so both name one record; a frame not
// yet added has a row of zeros.
void ShapeRecordBuilder::repeatFrame(std::size_t earlierFrame) {
  const std::size_t from = kFrameTableOffset + kFrameRowBytes * earlierFrame;
  const std::size_t to = kFrameTableOffset + kFrameRowBytes * framesAdded_++;
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(from), kFrameRowBytes,
              bytes_.begin() + static_cast<std::ptrdiff_t>(to));
}

// Entries that get no shape keep offset 0 and size 0, which ArchiveReader takes as empty. The
// title's 13 bytes end well before the entry count at 84.
ArchiveBuilder::ArchiveBuilder(std::size_t entryCount) : bytes_(kEntryTableOffset + kEntryRowBytes * entryCount, 0) {
  constexpr std::string_view kTitle = "QZGFX archive";
  std::copy(kTitle.begin(), kTitle.end(), bytes_.begin());
  putUInt16(bytes_, kEntryCountOffset, static_cast<std::uint32_t>(entryCount));
}

std::uint32_t ArchiveBuilder::addShape(std::size_t entry, std::span<const std::uint8_t> shapeRecord) {
  const auto offset = static_cast<std::uint32_t>(bytes_.size());
  bytes_.insert(bytes_.end(), shapeRecord.begin(), shapeRecord.end());
  putUInt32(bytes_, kEntryTableOffset + kEntryRowBytes * entry, offset);
  putUInt32(bytes_, kEntryTableOffset + kEntryRowBytes * entry + kEntrySizeOffset,
            static_cast<std::uint32_t>(shapeRecord.size()));
  return offset;
}

void ArchiveBuilder::shareShape(std::size_t entry, std::size_t withEntry) {
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(kEntryTableOffset + kEntryRowBytes * withEntry),
              kEntryRowBytes, bytes_.begin() + static_cast<std::ptrdiff_t>(kEntryTableOffset + kEntryRowBytes * entry));
}

// Frame offsets in the layout count from the shape's record, the entry's offset from the file's
// start. An entry without a value still gets a layout entry, so places in the layout match those
// in entries.
BuiltArchive buildArchive(const std::vector<EncodedEntry>& entries) {
  BuiltArchive built;
  ArchiveBuilder archive(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ArchiveLayout::Entry placed;
    if (entries[i]) {
      ShapeRecordBuilder shape(entries[i]->frames.size());
      for (const EncodedFrame& frame : entries[i]->frames)
        placed.frameOffsets.push_back(shape.addFrame(frameRecord(frame)));
      placed.offset = archive.addShape(i, shape.bytes());
      placed.size = static_cast<std::uint32_t>(shape.bytes().size());
    }
    built.layout.entries.push_back(std::move(placed));
  }
  built.bytes = archive.take();
  return built;
}

EncodedFrame encodeFrame(const FrameImage& image, Compression compression, std::int16_t xOffset, std::int16_t yOffset) {
  EncodedFrame frame;
  frame.compression = static_cast<std::int16_t>(compression);
  frame.width = static_cast<std::int16_t>(image.width);
  frame.height = static_cast<std::int16_t>(image.height);
  frame.xOffset = xOffset;
  frame.yOffset = yOffset;
  for (int y = 0; y < image.height; ++y)
    frame.rows.push_back(
        encodeRow(image.pixels.data() + static_cast<std::size_t>(y) * image.width, image.width, compression));
  return frame;
}

// The first row that cannot be drawn ends the work; its reason is in problem and the rows before
// it are dropped.
std::optional<std::vector<std::vector<std::uint8_t>>> encodeDrawing(const FrameImage& picture, int left, int frameWidth,
                                                                    Compression compression, std::string& problem) {
  std::vector<std::vector<std::uint8_t>> rows;
  rows.reserve(static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    auto row = encodeRowExactly(picture, y, left, frameWidth, compression, problem);
    if (!row) return std::nullopt;
    rows.push_back(std::move(*row));
  }
  return rows;
}

std::vector<std::uint8_t> buildPaletteFile(std::span<const std::uint8_t, kPaletteBytes> palette) {
  std::vector<std::uint8_t> file(kPaletteFileBytes, 0);
  std::copy(palette.begin(), palette.end(), file.begin() + kPaletteDataOffset);
  return file;
}

}  // namespace qzgfx

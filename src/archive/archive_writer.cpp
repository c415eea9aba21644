#include "archive/archive_writer.h"

#include <algorithm>
#include <string_view>

#include "platform/little_endian.h"

namespace qzgfx {
namespace {

constexpr std::size_t kArchiveHeaderBytes = 128;
constexpr std::size_t kEntryCountOffset = 84;
constexpr std::size_t kEntryRowBytes = 8;
constexpr std::size_t kShapeHeaderBytes = 6;
constexpr std::size_t kFrameTableRowBytes = 6;
constexpr std::size_t kFrameHeaderBytes = 18;
constexpr int kMaxByte = 255;
constexpr int kMaxRlePixels = 127;
constexpr int kMinRepeat = 3;

std::vector<std::uint8_t> frameRecord(const EncodedFrame& frame) {
  std::vector<std::uint8_t> record(kFrameHeaderBytes, 0);
  putUInt16(record, 8, static_cast<std::uint16_t>(frame.compression));
  putUInt16(record, 10, static_cast<std::uint16_t>(frame.width));
  putUInt16(record, 12, static_cast<std::uint16_t>(frame.height));
  putUInt16(record, 14, static_cast<std::uint16_t>(frame.xOffset));
  putUInt16(record, 16, static_cast<std::uint16_t>(frame.yOffset));
  const std::size_t rowCount = frame.rows.size();
  record.resize(kFrameHeaderBytes + 2 * rowCount);
  for (std::size_t row = 0; row < rowCount; ++row) {
    // A row's offset counts from its own offset word.
    const std::size_t offsetWord = kFrameHeaderBytes + 2 * row;
    putUInt16(record, offsetWord, static_cast<std::uint32_t>(record.size() - offsetWord));
    record.insert(record.end(), frame.rows[row].begin(), frame.rows[row].end());
  }
  return record;
}

std::vector<std::uint8_t> shapeRecord(const EncodedShape& shape, std::vector<std::uint32_t>& frameOffsets) {
  const std::size_t frameCount = shape.frames.size();
  std::vector<std::uint8_t> record(kShapeHeaderBytes + kFrameTableRowBytes * frameCount, 0);
  putUInt16(record, 4, static_cast<std::uint32_t>(frameCount));
  for (std::size_t i = 0; i < frameCount; ++i) {
    const std::vector<std::uint8_t> frame = frameRecord(shape.frames[i]);
    const std::size_t at = kShapeHeaderBytes + kFrameTableRowBytes * i;
    const auto offset = static_cast<std::uint32_t>(record.size());
    record[at] = static_cast<std::uint8_t>(offset & 0xFF);
    record[at + 1] = static_cast<std::uint8_t>((offset >> 8) & 0xFF);
    record[at + 2] = static_cast<std::uint8_t>((offset >> 16) & 0xFF);
    putUInt16(record, at + 4, static_cast<std::uint32_t>(frame.size()));
    frameOffsets.push_back(offset);
    record.insert(record.end(), frame.begin(), frame.end());
  }
  return record;
}

// Skips longer than a byte are split by runs of no pixels.
void appendSkip(std::vector<std::uint8_t>& row, int skip) {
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

std::vector<std::uint8_t> encodeRow(const FrameImage& image, int y, Compression compression) {
  std::vector<std::uint8_t> row;
  const int* pixels = image.pixels.data() + y * image.width;
  int column = 0;
  while (column < image.width) {
    int gap = 0;
    while (column + gap < image.width && pixels[column + gap] == FrameImage::kTransparent) ++gap;
    appendSkip(row, gap);
    column += gap;
    if (column >= image.width) break;
    int span = 0;
    while (column + span < image.width && pixels[column + span] != FrameImage::kTransparent) ++span;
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

}  // namespace

BuiltArchive buildArchive(const std::vector<EncodedEntry>& entries) {
  BuiltArchive built;
  std::vector<std::uint8_t>& out = built.bytes;
  out.assign(kArchiveHeaderBytes + kEntryRowBytes * entries.size(), 0);
  constexpr std::string_view kTitle = "QZGFX archive";
  std::copy(kTitle.begin(), kTitle.end(), out.begin());
  putUInt16(out, kEntryCountOffset, static_cast<std::uint32_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ArchiveLayout::Entry placed;
    if (entries[i]) {
      const std::vector<std::uint8_t> record = shapeRecord(*entries[i], placed.frameOffsets);
      placed.offset = static_cast<std::uint32_t>(out.size());
      placed.size = static_cast<std::uint32_t>(record.size());
      out.insert(out.end(), record.begin(), record.end());
      putUInt32(out, kArchiveHeaderBytes + kEntryRowBytes * i, placed.offset);
      putUInt32(out, kArchiveHeaderBytes + kEntryRowBytes * i + 4, placed.size);
    }
    built.layout.entries.push_back(std::move(placed));
  }
  return built;
}

EncodedFrame encodeFrame(const FrameImage& image, Compression compression, std::int16_t xOffset, std::int16_t yOffset) {
  EncodedFrame frame;
  frame.compression = static_cast<std::int16_t>(compression);
  frame.width = static_cast<std::int16_t>(image.width);
  frame.height = static_cast<std::int16_t>(image.height);
  frame.xOffset = xOffset;
  frame.yOffset = yOffset;
  for (int y = 0; y < image.height; ++y) frame.rows.push_back(encodeRow(image, y, compression));
  return frame;
}

std::vector<std::uint8_t> buildPaletteFile(std::span<const std::uint8_t, kPaletteBytes> palette) {
  std::vector<std::uint8_t> file(4 + palette.size(), 0);
  std::copy(palette.begin(), palette.end(), file.begin() + 4);
  return file;
}

}  // namespace qzgfx

#include "archive/shape_frames.h"

#include <algorithm>
#include <array>
#include <span>

#include "archive/archive_layout.h"

namespace qzgfx {
namespace {

// The frame table follows the count, and its rows are read byte by byte:
// the offset's three, the size's two.
static_assert(kFrameTableOffset == kFrameCountOffset + 2 && kFrameRowBytes == kFrameSizeOffset + 2);
constexpr int kFrameRowGap = static_cast<int>(kFrameSizeOffset) - 3;
// A frame's header is read up to its row offsets in turn: its first two
// words, which nothing uses (so that a record that begins before the file
// counts as past its end), the bytes up to the compression, and the fields.
constexpr int kFrameHeaderSkip = static_cast<int>(kCompressionOffset) - 4;
static_assert(kWidthOffset == kCompressionOffset + 2 && kHeightOffset == kWidthOffset + 2 &&
              kXOffsetOffset == kHeightOffset + 2 && kYOffsetOffset == kXOffsetOffset + 2 &&
              kRowOffsetsOffset == kYOffsetOffset + 2);

}  // namespace

std::int16_t readShapeFrameTable(InputFile& archive, FilePosition shapeStart, ShapeFrameTable& frames) {
  archive.seek(shapeStart);
  archive.skip(static_cast<int>(kFrameCountOffset));
  const int count = std::clamp<int>(archive.readInt16(), 0, kShapeFrameCapacity);
  if (archive.pastEnd()) return 0;
  int rows = 0;
  for (; rows < count; ++rows) {
    const std::uint32_t b0 = archive.readByte();
    const std::uint32_t b1 = archive.readByte();
    const std::uint32_t b2 = archive.readByte();
    archive.skip(kFrameRowGap);
    const std::uint32_t s0 = archive.readByte();
    const std::uint32_t s1 = archive.readByte();
    if (archive.pastEnd()) break;
    // The start is a 1-based position and the offset at most 24 bits, so the
    // sum is formed without overflow; a start near the top simply wraps.
    frames.starts[rows] =
        static_cast<FilePosition>(static_cast<std::uint32_t>(shapeStart) + b0 + 256 * b1 + 65536 * b2);
    frames.sizes[rows] = static_cast<std::int32_t>(s0 + 256 * s1);
  }
  return static_cast<std::int16_t>(rows);
}

FrameHeaderRead readFrameHeader(InputFile& archive, const ShapeFrameTable& frames, std::int16_t frameCount,
                                std::int16_t frameIndex, FrameHeader& header, RowStartTable& rows) {
  header = FrameHeader{};
  rows.rowCount = 0;
  rows.recordEnd = 0;
  if (frameIndex < 0 || frameIndex >= frameCount) return FrameHeaderRead::Read;
  rows.recordEnd = static_cast<std::int64_t>(frames.starts[frameIndex]) + frames.sizes[frameIndex];

  archive.seek(frames.starts[frameIndex]);
  archive.readUInt16();
  archive.readUInt16();
  archive.skip(kFrameHeaderSkip);
  header.compression = archive.readInt16();
  if (archive.pastEnd()) {
    header = FrameHeader{};
    return FrameHeaderRead::Read;
  }
  if (!isKnownCompression(header.compression)) return FrameHeaderRead::UnknownCompression;

  header.width = archive.readInt16();
  header.height = archive.readInt16();
  header.xOffset = archive.readInt16();
  header.yOffset = archive.readInt16();
  if (archive.pastEnd()) return FrameHeaderRead::Read;

  const int wanted = std::clamp<int>(header.height, 0, kRowStartCapacity);
  const FilePosition table = archive.position();
  std::array<std::uint8_t, 2 * kRowStartCapacity> offsets{};
  // Only the rows whose offset words lie wholly inside the file count.
  rows.rowCount = static_cast<int>(archive.read(std::span(offsets).first(2 * static_cast<std::size_t>(wanted))) / 2);
  for (int row = 0; row < rows.rowCount; ++row) {
    // A row's offset counts from its own offset word.
    const std::uint32_t offsetWord = static_cast<std::uint32_t>(table) + 2 * row;
    rows.starts[row] = static_cast<FilePosition>(offsetWord + offsets[2 * row] + 256u * offsets[2 * row + 1]);
  }
  return FrameHeaderRead::Read;
}

}  // namespace qzgfx

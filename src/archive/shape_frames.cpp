#include "archive/shape_frames.h"

#include <algorithm>

namespace qzgfx {
namespace {

constexpr int kShapeHeaderSkip = 4;
constexpr int kFrameHeaderSkip = 4;

}  // namespace

std::int16_t readShapeFrameTable(InputFile& archive, FilePosition shapeStart, ShapeFrameTable& frames) {
  archive.seek(shapeStart);
  archive.skip(kShapeHeaderSkip);
  const int count = std::clamp<int>(archive.readInt16(), 0, kShapeFrameCapacity);
  if (archive.pastEnd()) return 0;
  int rows = 0;
  for (; rows < count; ++rows) {
    const std::uint32_t b0 = archive.readByte();
    const std::uint32_t b1 = archive.readByte();
    const std::uint32_t b2 = archive.readByte();
    archive.skip(1);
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
  if (header.compression != static_cast<std::int16_t>(Compression::Normal) &&
      header.compression != static_cast<std::int16_t>(Compression::Rle))
    return FrameHeaderRead::UnknownCompression;

  header.width = archive.readInt16();
  header.height = archive.readInt16();
  header.xOffset = archive.readInt16();
  header.yOffset = archive.readInt16();
  if (archive.pastEnd()) return FrameHeaderRead::Read;

  const int wanted = std::clamp<int>(header.height, 0, kRowStartCapacity);
  for (int row = 0; row < wanted; ++row) {
    const FilePosition offsetWord = archive.position();
    const std::uint32_t o0 = archive.readByte();
    const std::uint32_t o1 = archive.readByte();
    if (archive.pastEnd()) break;
    rows.starts[row] = static_cast<FilePosition>(static_cast<std::uint32_t>(offsetWord) + o0 + 256 * o1);
    rows.rowCount = row + 1;
  }
  return FrameHeaderRead::Read;
}

}  // namespace qzgfx

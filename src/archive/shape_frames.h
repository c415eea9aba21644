#pragma once

#include <array>
#include <cstdint>

#include "platform/input_file.h"

namespace qzgfx {

inline constexpr int kShapeFrameCapacity = 1550;
inline constexpr int kRowStartCapacity = 200;

enum class Compression : std::int16_t { Normal = 0, Rle = 1 };

// Where each frame of the loaded shape lies in the archive. Only rows
// 0..frameCount - 1 belong to the loaded shape.
struct ShapeFrameTable {
  std::array<FilePosition, kShapeFrameCapacity> starts{};
  std::array<std::int32_t, kShapeFrameCapacity> sizes{};
};

// The compressions the viewer draws; a frame of any other ends the program.
constexpr bool isKnownCompression(std::int16_t compression) {
  return compression == static_cast<std::int16_t>(Compression::Normal) ||
         compression == static_cast<std::int16_t>(Compression::Rle);
}

struct FrameHeader {
  std::int16_t compression = 0;
  std::int16_t width = 0;
  std::int16_t height = 0;
  std::int16_t xOffset = 0;
  std::int16_t yOffset = 0;
};

// Where each row of the shown frame begins. Only rows 0..rowCount - 1 may be
// drawn: no more than the frame's height, the table's capacity, or the rows
// whose offsets the file holds. The rows' bytes belong to the frame's own
// record, which ends just before recordEnd (its start plus its size; 64 bits
// wide, as that sum may pass the largest position).
struct RowStartTable {
  std::array<FilePosition, kRowStartCapacity> starts{};
  int rowCount = 0;
  std::int64_t recordEnd = 0;
};

// Reads the frame table of the shape that begins at shapeStart and returns
// the number of frames it holds: at most the table's capacity, none for a
// count of 0 or below, and only the rows that lie wholly inside the file.
std::int16_t readShapeFrameTable(InputFile& archive, FilePosition shapeStart, ShapeFrameTable& frames);

enum class FrameHeaderRead { Read = 0, UnknownCompression = 1 };

// Reads the header and row offsets of frame frameIndex of the loaded shape.
// A frame index outside 0..frameCount - 1 gives an empty frame; a compression
// other than Normal or RLE is left in the header and reported.
FrameHeaderRead readFrameHeader(InputFile& archive, const ShapeFrameTable& frames, std::int16_t frameCount,
                                std::int16_t frameIndex, FrameHeader& header, RowStartTable& rows);

}  // namespace qzgfx

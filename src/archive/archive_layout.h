#pragma once

#include <cstddef>

namespace qzgfx {

// Where an archive keeps what, as offsets in bytes: in the file, from its
// first byte (offset 0 is FilePosition 1); in a shape's record and in a
// frame's record, from the record's first byte. Numbers are little-endian.
// The reader, the writer and every archive that tests, benchmarks and fuzz
// seeds lay out by hand take their places from here.

// The header: the entry count (16 bits) among bytes that nothing reads, and
// after the header the entry table.
inline constexpr std::size_t kEntryCountOffset = 84;
inline constexpr std::size_t kEntryTableOffset = 128;
// A row of the entry table: the shape record's offset in the file, then
// its size, 32 bits each.
inline constexpr std::size_t kEntryRowBytes = 8;
inline constexpr std::size_t kEntrySizeOffset = 4;

// A shape's record: four bytes that nothing reads, the frame count (16
// bits), then the frame table.
inline constexpr std::size_t kFrameCountOffset = 4;
inline constexpr std::size_t kFrameTableOffset = 6;
// A row of the frame table: the frame record's offset from the shape's
// record (24 bits), a byte that nothing reads, and the frame record's size
// (16 bits). So a frame's record holds at most kLargestFrameRecord bytes,
// and lies at most kLargestFrameOffset bytes into its shape's record.
inline constexpr std::size_t kFrameRowBytes = 6;
inline constexpr std::size_t kFrameSizeOffset = 4;
inline constexpr std::size_t kLargestFrameRecord = 0xFFFF;
inline constexpr std::size_t kLargestFrameOffset = 0xFFFFFF;

// A frame's record: eight bytes that nothing draws from, the header's
// fields (16 bits each), then a 16-bit offset word for each row, counted
// from the word itself, and the rows.
inline constexpr std::size_t kCompressionOffset = 8;
inline constexpr std::size_t kWidthOffset = 10;
inline constexpr std::size_t kHeightOffset = 12;
inline constexpr std::size_t kXOffsetOffset = 14;
inline constexpr std::size_t kYOffsetOffset = 16;
inline constexpr std::size_t kRowOffsetsOffset = 18;

}  // namespace qzgfx

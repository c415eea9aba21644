#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "archive/shape_frames.h"
#include "platform/display.h"

namespace qzgfx {

// Writes archives and palettes in the game's formats: the demo data and the
// tests' game folders are both made here.

// A frame as stored: its header fields and each row's bytes (first skip, then
// run byte, run data and skip groups) exactly as they go into the file.
// A frame's record must stay under 64 KiB: its size and row offsets are
// 16-bit numbers in the file.
struct EncodedFrame {
  std::int16_t compression = 0;
  std::int16_t width = 0;
  std::int16_t height = 0;
  std::int16_t xOffset = 0;
  std::int16_t yOffset = 0;
  std::vector<std::vector<std::uint8_t>> rows;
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

// The palette file: four unread bytes, then 768 bytes of 6-bit components.
std::vector<std::uint8_t> buildPaletteFile(std::span<const std::uint8_t, kPaletteBytes> palette);

}  // namespace qzgfx

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/palette.h"

struct png_struct_def;
struct png_info_def;

namespace qzgfx {

enum class PngPixels { Indexed = 0, Rgba = 1, Rgb = 2 };

// Writes a PNG into memory one row at a time, so that an image is never held
// whole. Indexed images carry the given palette, with the one transparent
// entry, if any, marked in a tRNS chunk.
class PngWriter {
 public:
  PngWriter(int width, int height, PngPixels pixels, const std::array<RgbColour, kPaletteEntries>* palette = nullptr,
            std::optional<int> transparentIndex = std::nullopt);
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;
  ~PngWriter();

  // A row of width pixels of 1, 4 or 3 bytes each.
  void writeRow(std::span<const std::uint8_t> row);
  // The whole file, or nothing if libpng failed on the way.
  std::vector<std::uint8_t> finish();

 private:
  png_struct_def* png_ = nullptr;
  png_info_def* info_ = nullptr;
  std::vector<std::uint8_t> file_;
  bool failed_ = false;
};

// A PNG as read back: palette indices with the file's palette and the alpha
// of each palette entry, or 8-bit RGBA for any other kind of PNG.
struct PngImage {
  int width = 0;
  int height = 0;
  bool indexed = false;
  std::vector<RgbColour> palette;
  std::vector<std::uint8_t> paletteAlpha;
  std::vector<std::uint8_t> pixels;  // row by row from the top, 1 or 4 bytes a pixel
};

// A frame's sides are 16-bit numbers, and no frame of more pixels fits in
// the 64 KiB of a frame record, even one that is nearly all gaps.
inline constexpr int kLargestPngSide = 32767;
inline constexpr std::int64_t kLargestPngPixels = std::int64_t{1} << 24;

// Reads a PNG of any kind and depth; one with a side above kLargestPngSide
// or more than kLargestPngPixels pixels is refused before its pixels are
// read. On failure, says why in problem.
std::optional<PngImage> readPng(std::span<const std::uint8_t> file, std::string& problem);

}  // namespace qzgfx

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/input_file.h"
#include "platform/palette.h"

struct png_struct_def;
struct png_info_def;

namespace qzgfx {

enum class PngPixels { Indexed = 0, Rgba = 1, Rgb = 2 };

// A chunk of a program's own, which other readers pass over. Its name's
// letters say what it is: lower case first (not needed to show the picture),
// lower case second (private), upper case third, and upper case fourth for a
// chunk that editors must drop when they change the pixels.
using PngChunkName = std::array<char, 4>;
struct PngChunk {
  PngChunkName name{};
  std::vector<std::uint8_t> data;
};

// Writes a PNG into memory one row at a time, so that an image is never held
// whole. Indexed images carry the first paletteEntries colours of the given
// palette (a picture needs no more than its highest index), with the one
// transparent entry, if any, marked in a tRNS chunk. Their rows are
// compressed as runs of one index, which for pictures of a palette's
// indices costs a fraction of zlib's full search for little more bytes: so
// they go unfiltered, but for a row that repeats the one above, which goes
// as its difference from it, a run of zeros, as such a search would have
// found it.
class PngWriter {
 public:
  PngWriter(int width, int height, PngPixels pixels, const std::array<RgbColour, kPaletteEntries>* palette = nullptr,
            std::optional<int> transparentIndex = std::nullopt, int paletteEntries = kPaletteEntries);
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;
  ~PngWriter();

  // A chunk that goes before the pixels; only before the first row.
  void addChunk(const PngChunk& chunk);
  // For a picture of large flat areas, such as a contact sheet: rows go
  // unfiltered, which compresses such a picture as well as filtering does,
  // in far less time. Only before the first row.
  void useFlatFiltering();
  // For an indexed picture whose rows often match the one above in part,
  // such as a contact sheet's checkered gaps: a row goes as its difference
  // from the one above wherever that has fewer runs of one byte than the row
  // itself, not only where the whole row repeats. Only before the first row.
  void useUpWhereFewerRuns();
  // A row of width pixels of 1, 4 or 3 bytes each.
  void writeRow(std::span<const std::uint8_t> row);
  // The whole file, or nothing if libpng failed on the way.
  std::vector<std::uint8_t> finish();

 private:
  bool writeInfo();
  bool upIsBetter(std::span<const std::uint8_t> row) const;

  png_struct_def* png_ = nullptr;
  png_info_def* info_ = nullptr;
  std::vector<std::uint8_t> file_;
  // The row before, for an indexed image, whose rows each choose Up or no filter by it.
  std::optional<std::vector<std::uint8_t>> previousRow_;
  bool upWhereFewerRuns_ = false;
  bool failed_ = false;
  bool infoWritten_ = false;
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
  // The bytes of the chunk the reader was asked to keep, where the file has it.
  std::optional<std::vector<std::uint8_t>> keptChunk;
};

// A frame's sides are 16-bit numbers, and its picture is at most 256
// columns wider, as a row draws up to 254 columns past the width and one
// before the first. No frame of more pixels fits in the 64 KiB of a frame
// record, even one that is nearly all gaps.
inline constexpr int kLargestPngSide = 32767 + 256;
inline constexpr std::int64_t kLargestPngPixels = std::int64_t{1} << 24;

// The largest chunk of the program's own that a reader keeps: room for an
// index for each pixel of the largest picture, stored.
inline constexpr std::int64_t kLargestKeptChunk = std::int64_t{1} << 25;

// No PNG of a picture that a frame can hold is larger: its pixels at 16 bits
// a channel with alpha (8 bytes each) stored uncompressed, with a filter
// byte a row, deflate's 5 bytes a block of 65535 and a chunk's 12 bytes for
// each 8 KiB, the kept chunk at its largest, and 16 MiB of other chunks.
inline constexpr std::int64_t kLargestPngFileBytes =
    8 * kLargestPngPixels + kLargestPngSide + 5 * (8 * kLargestPngPixels / 65535 + 1) +
    12 * (8 * kLargestPngPixels / 8192 + 1) + kLargestKeptChunk + (std::int64_t{1} << 24);

// Reads a PNG of any kind and depth, and keeps the bytes of a chunk of that
// name where one is asked for; one with a side above kLargestPngSide or more
// than kLargestPngPixels pixels is refused before its pixels are read. On
// failure, says why in problem.
std::optional<PngImage> readPng(std::span<const std::uint8_t> file, std::string& problem,
                                std::optional<PngChunkName> keptChunk = std::nullopt);
// Whether a file opened for reading starts as a PNG does and is no larger
// than kLargestPngFileBytes, as a PNG of a frame's picture must be.
bool looksLikePng(InputFile& file);
// The same for a file opened for reading, read from its start as far as
// its last chunk and no further; a file of more than kLargestPngFileBytes
// is refused before anything of it is read.
std::optional<PngImage> readPng(InputFile& file, std::string& problem,
                                std::optional<PngChunkName> keptChunk = std::nullopt);

}  // namespace qzgfx

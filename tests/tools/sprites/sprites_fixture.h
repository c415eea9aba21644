#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "platform/palette.h"

namespace qzgfx::fixtures {

// A palette in which no two entries share a colour, so that a PNG of
// colours names one palette index for each of its colours.
Palette distinctPalette();

struct SpritesRun {
  int status = 0;
  std::string errors;
  std::string output;
};

// qzgfx-sprites run as a user runs it, in a folder.
SpritesRun runSpritesIn(const std::filesystem::path& folder, const std::vector<std::string>& arguments);

struct DrawnPixel {
  int x = 0;
  int y = 0;
  int colour = 0;
  bool operator==(const DrawnPixel&) const = default;
};

// A frame as the viewer draws it: its header as read, and each pixel that
// the decoder draws inside its rectangle, row by row.
struct DecodedFrame {
  bool unknownCompression = false;
  std::int16_t compression = 0;
  std::int16_t width = 0;
  std::int16_t height = 0;
  std::int16_t xOffset = 0;
  std::int16_t yOffset = 0;
  std::vector<DrawnPixel> drawn;
  bool operator==(const DecodedFrame&) const = default;
};

// Every entry of an archive, empty or with the frames of its shape.
using DecodedArchive = std::vector<std::optional<std::vector<DecodedFrame>>>;
DecodedArchive decodeArchive(const std::filesystem::path& path);

// A PNG as libpng's simplified reader gives it: 8-bit RGBA, with black for
// every pixel that is wholly transparent.
struct RgbaPicture {
  int width = 0;
  int height = 0;
  bool indexed = false;
  std::vector<std::uint8_t> pixels;
};
std::optional<RgbaPicture> readRgbaPicture(const std::filesystem::path& path);

// A picture in the colours of a palette, as the PNG should show it:
// transparent black for the gaps.
std::vector<std::uint8_t> rgbaOf(const FrameImage& picture, const Palette& palette);

// A file's bytes, empty if it cannot be read.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path);

}  // namespace qzgfx::fixtures

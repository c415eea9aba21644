#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace qzgfx::fixtures {

struct DrawnPixel {
  int x = 0;
  int y = 0;
  int colour = 0;
  bool operator==(const DrawnPixel&) const = default;
};

// A frame as the viewer draws it: its header as read, and each pixel that
// the decoder draws, row by row, in the frame's columns, on a canvas wider
// than any row can reach: past the width and in column -1 too.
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

}  // namespace qzgfx::fixtures

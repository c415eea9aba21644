#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "platform/palette.h"
#include "support/damaged_archives.h"
#include "support/decoded_archive.h"

namespace qzgfx::fixtures {

struct SpritesRun {
  int status = 0;
  std::string errors;
  std::string output;
};

// qzgfx-sprites run as a user runs it, in a folder.
SpritesRun runSpritesIn(const std::filesystem::path& folder, const std::vector<std::string>& arguments);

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

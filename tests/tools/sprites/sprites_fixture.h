#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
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

// A path the tool makes by joining the parts, as its messages give it: with
// the system's own separator between the parts ("\\" on Windows), each part
// as it is.
std::string joinedName(std::initializer_list<std::string_view> parts);

}  // namespace qzgfx::fixtures

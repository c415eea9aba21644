#include "sprites_fixture.h"

#include <png.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "archive/archive_reader.h"
#include "frame_capture.h"
#include "sprites.h"
#include "support/game_folder.h"

namespace qzgfx::fixtures {

Palette distinctPalette() {
  Palette palette{};
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    palette[3 * entry] = static_cast<std::uint8_t>(entry % 64);
    palette[3 * entry + 1] = static_cast<std::uint8_t>(entry / 64 * 20);
    palette[3 * entry + 2] = static_cast<std::uint8_t>((entry * 5) % 64);
  }
  return palette;
}

SpritesRun runSpritesIn(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
  const InFolder in(folder);
  std::ostringstream errors;
  std::ostringstream output;
  const int status = runSprites(arguments, errors, output);
  return {status, errors.str(), output.str()};
}

DecodedArchive decodeArchive(const std::filesystem::path& path) {
  ArchiveReader reader;
  if (!reader.open(path)) return {};
  DecodedArchive decoded(reader.entryCount());
  for (int entry = 0; entry < reader.entryCount(); ++entry) {
    if (reader.isEmpty(entry)) continue;
    std::vector<DecodedFrame>& frames = decoded[entry].emplace();
    const int frameCount = reader.loadShape(entry);
    for (int frame = 0; frame < frameCount; ++frame) {
      const bool unknown = reader.loadFrame(frame) == FrameHeaderRead::UnknownCompression;
      const FrameHeader& header = reader.header();
      DecodedFrame& decodedFrame = frames.emplace_back();
      decodedFrame.unknownCompression = unknown;
      decodedFrame.compression = header.compression;
      if (unknown) continue;
      const FrameImage picture = captureFrame(reader.file(), header, reader.rows());
      decodedFrame.width = header.width;
      decodedFrame.height = header.height;
      decodedFrame.xOffset = header.xOffset;
      decodedFrame.yOffset = header.yOffset;
      for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
          if (picture.at(x, y) != FrameImage::kTransparent) decodedFrame.drawn.push_back({x, y, picture.at(x, y)});
    }
  }
  return decoded;
}

std::optional<RgbaPicture> readRgbaPicture(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  // The colour type in the header tells an indexed PNG from one of colours.
  const std::vector<std::uint8_t> file = fileBytes(path);
  RgbaPicture picture{static_cast<int>(image.width),
                      static_cast<int>(image.height),
                      file.size() > 25 && file[25] == PNG_COLOR_TYPE_PALETTE,
                      {}};
  image.format = PNG_FORMAT_RGBA;
  picture.pixels.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) == 0) return std::nullopt;
  // A pixel that cannot be seen has no colour worth comparing.
  for (std::size_t at = 0; at < picture.pixels.size(); at += 4)
    if (picture.pixels[at + 3] == 0) std::fill_n(picture.pixels.begin() + at, 3, 0);
  return picture;
}

std::vector<std::uint8_t> rgbaOf(const FrameImage& picture, const Palette& palette) {
  const auto colours = widenedPalette(palette);
  std::vector<std::uint8_t> rgba;
  for (const int pixel : picture.pixels) {
    if (pixel == FrameImage::kTransparent) {
      rgba.insert(rgba.end(), {0, 0, 0, 0});
    } else {
      rgba.insert(rgba.end(), {colours[pixel].red, colours[pixel].green, colours[pixel].blue, 255});
    }
  }
  return rgba;
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace qzgfx::fixtures

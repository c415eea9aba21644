/*
 * Runs the sprites tool inside a folder with its two streams captured, and brings PNGs and decoded
 * pictures to one common form, a flat list of RGBA bytes. A picture read from disk can then be
 * compared byte for byte with one worked out from palette indices, because both give an unseen
 * pixel as four zeros.
 */
#include "sprites_fixture.h"

#include <png.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/utf8_paths.h"
#include "sprites.h"
#include "support/game_folder.h"

namespace qzgfx::fixtures {

SpritesRun runSpritesIn(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
  // The guard must be a named local: an unnamed one would end at its semicolon, before runSprites
  // starts.
  const InFolder in(folder);
  std::ostringstream errors;
  std::ostringstream output;
  const int status = runSprites(arguments, errors, output);
  return {status, errors.str(), output.str()};
}

std::optional<RgbaPicture> readRgbaPicture(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // The colour type in the header tells an indexed PNG from one of colours.
  const std::vector<std::uint8_t> file = fileBytes(path);
  // libpng keeps pointing into file until png_image_finish_read, so the bytes must stay alive and
  // unmoved till then.
  if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) return std::nullopt;
  // Byte 25 is the colour type: it follows 8 bytes of signature, 8 of chunk length and name, 4 of
  // width, 4 of height and 1 of bit depth.
  RgbaPicture picture{static_cast<int>(image.width),
                      static_cast<int>(image.height),
                      file.size() > 25 && file[25] == PNG_COLOR_TYPE_PALETTE,
                      {}};
  // The format goes first, since PNG_IMAGE_SIZE works out the size from it: four bytes a pixel
  // here.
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

std::string joinedName(std::initializer_list<std::string_view> parts) {
  std::filesystem::path joined;
  for (const std::string_view part : parts) joined /= pathFromUtf8(part);
  return utf8Name(joined);
}

}  // namespace qzgfx::fixtures

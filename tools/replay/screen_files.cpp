/*
 * Turns a Display's pixels into the bytes of a picture file, or its text rows into one string.
 * screenFileFormat picks a format from a path, and encodeScreen hands the screen to the encoder
 * for it. Results are built whole in memory and no file is opened here, so storing them is left to
 * the caller.
 */
#include "screen_files.h"

#include <filesystem>

#include "common/text_case.h"
#include "common/utf8_paths.h"
#include "image/bmp_format.h"
#include "image/png_files.h"
#include "platform/headless/screen_text.h"
#include "platform/output_file.h"

namespace qzgfx {
namespace {

std::vector<std::uint8_t> encodeBmp(const Display& screen) {
  // The header comes first in the file and writeBmpRows then asks for rows by number, in the order
  // it wants them stored. With rows of 320 pixels, y = 2 is the span from 640 to 959.
  const BmpHeader header = makeBmpHeader(kScreenWidth, kScreenHeight, screen.palette());
  std::vector<std::uint8_t> file(header.leadingBytes.begin(), header.leadingBytes.end());
  const std::span<const std::uint8_t> pixels = screen.pixels();
  writeBmpRows(
      header, [&](int y) { return pixels.subspan(static_cast<std::size_t>(y) * kScreenWidth, kScreenWidth); },
      [&](std::span<const std::uint8_t> row) { file.insert(file.end(), row.begin(), row.end()); });
  return file;
}

std::vector<std::uint8_t> encodePng(const Display& screen) {
  const auto palette = widenedPalette(screen.palette());
  PngWriter writer(kScreenWidth, kScreenHeight, PngPixels::Indexed, &palette);
  const std::span<const std::uint8_t> pixels = screen.pixels();
  for (int y = 0; y < kScreenHeight; ++y) writer.writeRow(pixels.subspan(y * kScreenWidth, kScreenWidth));
  return writer.finish();
}

}  // namespace

std::optional<ScreenFileFormat> screenFileFormat(const std::string& path) {
  // Tested before the extension, because this name has none and would end as nullopt.
  if (path == kStandardOutputName) return ScreenFileFormat::Png;
  // Lower-cased so that "SHOT.PNG" is taken as ".png".
  const std::string extension = asciiLowerCased(utf8Name(pathFromUtf8(path).extension()));
  if (extension == ".bmp") return ScreenFileFormat::Bmp;
  if (extension == ".png") return ScreenFileFormat::Png;
  if (extension == ".raw") return ScreenFileFormat::Raw;
  return std::nullopt;
}

std::vector<std::uint8_t> encodeScreen(const Display& screen, ScreenFileFormat format) {
  switch (format) {
    case ScreenFileFormat::Bmp:
      return encodeBmp(screen);
    case ScreenFileFormat::Png:
      return encodePng(screen);
    case ScreenFileFormat::Raw:
      break;
  }
  // Raw lands here: one palette index per pixel, with neither palette nor size in front.
  return {screen.pixels().begin(), screen.pixels().end()};
}

std::string encodeScreenText(const Display& screen) {
  std::string text;
  // Text rows count from 1, so the last is kTextRows itself.
  for (int row = 1; row <= kTextRows; ++row) text += screenTextRow(screen, row) + "\n";
  return text;
}

}  // namespace qzgfx

#include "screen_files.h"

#include <png.h>

#include <filesystem>

#include "export/bmp_format.h"
#include "platform/headless/screen_text.h"
#include "platform/text_case.h"

namespace qzgfx {
namespace {

std::vector<std::uint8_t> encodeBmp(const Display& screen) {
  const BmpHeader header = makeBmpHeader(kScreenWidth, kScreenHeight, screen.palette());
  std::vector<std::uint8_t> file(header.leadingBytes.begin(), header.leadingBytes.end());
  const auto& pixels = screen.pixels();
  for (int y = kScreenHeight - 1; y >= 0; --y) {
    file.insert(file.end(), pixels.begin() + y * kScreenWidth, pixels.begin() + (y + 1) * kScreenWidth);
  }
  return file;
}

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

std::vector<std::uint8_t> encodePng(const Display& screen) {
  std::vector<std::uint8_t> file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &file, appendToVector, nullptr);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[kPaletteEntries];
  const auto widened = widenedPalette(screen.palette());
  for (int entry = 0; entry < kPaletteEntries; ++entry)
    colours[entry] = {widened[entry].red, widened[entry].green, widened[entry].blue};
  png_set_PLTE(png, info, colours, kPaletteEntries);
  png_write_info(png, info);
  const auto& pixels = screen.pixels();
  for (int y = 0; y < kScreenHeight; ++y) {
    png_write_row(png, const_cast<png_bytep>(pixels.data() + y * kScreenWidth));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file;
}

}  // namespace

std::optional<ScreenFileFormat> screenFileFormat(const std::string& path) {
  const std::string extension = asciiLowerCased(std::filesystem::path(path).extension().string());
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
  return {screen.pixels().begin(), screen.pixels().end()};
}

std::string encodeScreenText(const Display& screen) {
  std::string text;
  for (int row = 1; row <= kTextRows; ++row) text += screenTextRow(screen, row) + "\n";
  return text;
}

}  // namespace qzgfx

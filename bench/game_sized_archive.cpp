/*
 * Builds the large archive and its contact sheet that the benchmarks share. Both are
 * function-local statics, made at the first call and then kept, so their cost is paid once per
 * process. The sheet's pages come from a run of the sprite tool on the archive, so asking for them
 * first also builds the archive.
 */
#include "game_sized_archive.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "sprites.h"
#include "support/sprite_art.h"

namespace qzgfx::bench {
namespace {

constexpr int kGameShapes = 1999;

}  // namespace

// The order matters: archivePictures reads the archive file that writeArchive has just made.
GameSizedArchive::GameSizedArchive() {
  game.writePalette(fixtures::testPalette());
  game.writeArchive("QZSHAPES.FLX", fixtures::gameSizedShapes(kGameShapes, 1999));
  pictures = archivePictures(game.path() / "STATIC/QZSHAPES.FLX");
  colours = pngColours(fixtures::testPalette());
}

const GameSizedArchive& gameSizedArchive() {
  static const GameSizedArchive archive;
  return archive;
}

// Takes every entry of the folder, whatever its extension, so the folder should hold nothing but
// pages.
std::vector<std::filesystem::path> pagesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> pages;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) pages.push_back(entry.path());
  std::sort(pages.begin(), pages.end());
  return pages;
}

bool drawGameSizedSheet(const std::filesystem::path& folder, int jobs) {
  const GameSizedArchive& archive = gameSizedArchive();
  std::filesystem::create_directories(folder);
  return runSprites({"--quiet", "sheet", "--game", archive.game.path().string(), "--jobs", std::to_string(jobs),
                     (folder / "sheet.png").string()},
                    std::cerr) == 0;
}

const std::vector<RgbPage>& gameSizedSheetPages() {
  // The lambda runs once, and its result is kept even when it is empty: a failed sheet is not
  // tried again.
  static const std::vector<RgbPage> pages = [] {
    const std::filesystem::path folder = gameSizedArchive().game.path() / "sheet-read";
    std::vector<RgbPage> read;
    if (!drawGameSizedSheet(folder, 1)) return read;
    for (const std::filesystem::path& page : pagesIn(folder)) {
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      if (png_image_begin_read_from_file(&image, page.c_str()) == 0) return std::vector<RgbPage>{};
      image.format = PNG_FORMAT_RGB;
      RgbPage pixels{static_cast<int>(image.width), static_cast<int>(image.height),
                     std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
      if (png_image_finish_read(&image, nullptr, pixels.pixels.data(), 0, nullptr) == 0) return std::vector<RgbPage>{};
      read.push_back(std::move(pixels));
    }
    std::filesystem::remove_all(folder);
    return read;
  }();
  return pages;
}

}  // namespace qzgfx::bench

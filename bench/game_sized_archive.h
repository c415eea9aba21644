#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "libpng_alone.h"
#include "support/game_folder.h"

namespace qzgfx::bench {

// An archive of a real game's size, written once for all the benchmarks:
// 1,999 shapes of 4 to 12 frames (16,032 frame records) drawn as sprites
// are, with the pictures of its frames as the export makes them.
struct GameSizedArchive {
  GameSizedArchive();

  fixtures::GameFolder game;
  std::vector<IndexedPicture> pictures;
  std::array<png_color, kPaletteEntries> colours{};
};

const GameSizedArchive& gameSizedArchive();

// The pages of a contact sheet in a folder, in their order.
std::vector<std::filesystem::path> pagesIn(const std::filesystem::path& folder);

// A page of a contact sheet as read back: its pixels in 8-bit RGB.
struct RgbPage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Runs qzgfx-sprites sheet of the game-sized archive into the folder on the
// given threads; true where it succeeded.
bool drawGameSizedSheet(const std::filesystem::path& folder, int jobs);

// The pages of the game-sized archive's contact sheet, drawn once and read
// back; empty where the sheet failed.
const std::vector<RgbPage>& gameSizedSheetPages();

}  // namespace qzgfx::bench

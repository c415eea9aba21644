#pragma once

#include <array>
#include <vector>

#include "libpng_alone.h"
#include "support/game_folder.h"

namespace qzgfx::bench {

// An archive of a real game's size, 1,999 shapes of 4 to 12 frames (some
// 15,700 frames), written once for all the benchmarks that use it, with the
// pictures that libpng encodes beside the export.
struct GameSizedArchive {
  GameSizedArchive();

  fixtures::GameFolder game;
  std::vector<IndexedPicture> pictures;
  std::array<png_color, kPaletteEntries> colours{};
};

const GameSizedArchive& gameSizedArchive();

}  // namespace qzgfx::bench

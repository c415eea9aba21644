#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "archive/archive_writer.h"
#include "platform/output_file.h"
#include "support/damaged_archives.h"
#include "support/game_folder.h"
#include "support/sprite_art.h"
#include "tools/sprites/odd_archive.h"

namespace {

// A game folder for each of the tests' damaged archives, DIR/NAME/STATIC,
// the archive as its shapes, in its own palette.
int writeDamagedGames(const std::filesystem::path& folder) {
  using namespace qzgfx;
  using namespace qzgfx::fixtures;
  for (const DamagedArchive& damaged : damagedArchives()) {
    const std::filesystem::path game = folder / damaged.name / "STATIC";
    std::error_code error;
    std::filesystem::create_directories(game, error);
    const bool written =
        writeWholeFile(game / "QZPAL.PAL", buildPaletteFile(damaged.palette), StreamTarget::Refused) &&
        writeWholeFile(game / "QZSHAPES.FLX", damaged.bytes, StreamTarget::Refused) &&
        writeWholeFile(game / "QZGUMPS.FLX", buildArchive({countingShape(2, 60)}).bytes, StreamTarget::Refused) &&
        writeWholeFile(game / "QZFONTS.FLX", buildArchive({countingShape(3, 100)}).bytes, StreamTarget::Refused);
    if (!written) {
      std::cerr << "qzgfx-web-fixture: cannot write " << game.string() << '\n';
      return 1;
    }
  }
  return 0;
}

}  // namespace

// qzgfx-web-fixture DIR [--many-sprites | --game-sized | --damaged]: a
// small game folder of the tests' own making for the page's tests, named in
// the mixed case of a copied CD: DIR/static with qzpal.pal, QzShapes.Flx
// (every kind of frame, empty entries between; or, with --many-sprites, 150
// shapes of sprites, whose contact sheet takes several pages; or, with
// --game-sized, the 1,999 shapes of the benchmarks' archive of a real game's
// size), qzgumps.flx (the odd archive, whose last frames end the viewer with
// its compression message) and QZFONTS.FLX. With --damaged, a game folder
// for each of the tests' damaged archives instead, DIR/NAME.
int main(int argc, char** argv) {
  using namespace qzgfx;
  using namespace qzgfx::fixtures;
  const std::string size = argc == 3 ? argv[2] : "";
  if (size == "--damaged") return writeDamagedGames(argv[1]);
  const bool manySprites = size == "--many-sprites";
  const bool gameSized = size == "--game-sized";
  if (argc != 2 && !manySprites && !gameSized) {
    std::cerr << "usage: qzgfx-web-fixture DIR [--many-sprites | --game-sized | --damaged]\n";
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "static";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::vector<EncodedEntry> shapes =
      gameSized     ? gameSizedShapes(1999, 1999)
      : manySprites ? gameSizedShapes(150, 5)
                    : std::vector<EncodedEntry>{std::nullopt, everyKindOfFrame(), countingShape(5, 40), std::nullopt,
                                                everyKindOfFrame()};
  const bool written =
      writeWholeFile(folder / "qzpal.pal", buildPaletteFile(testPalette()), StreamTarget::Refused) &&
      writeWholeFile(folder / "QzShapes.Flx", buildArchive(shapes).bytes, StreamTarget::Refused) &&
      writeWholeFile(folder / "qzgumps.flx", buildArchive(oddEntries()).bytes, StreamTarget::Refused) &&
      writeWholeFile(folder / "QZFONTS.FLX", buildArchive({countingShape(3, 100)}).bytes, StreamTarget::Refused);
  if (!written) std::cerr << "qzgfx-web-fixture: cannot write " << folder.string() << '\n';
  return written ? 0 : 1;
}

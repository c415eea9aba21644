#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "archive/archive_writer.h"
#include "platform/output_file.h"
#include "support/game_folder.h"
#include "support/sprite_art.h"
#include "tools/sprites/odd_archive.h"

// qzgfx-web-fixture DIR [--many-sprites | --game-sized]: a small game folder
// of the tests' own making for the page's tests, named in the mixed case of
// a copied CD: DIR/static with qzpal.pal, QzShapes.Flx (every kind of frame,
// empty entries between; or, with --many-sprites, 150 shapes of sprites,
// whose contact sheet takes several pages; or, with --game-sized, the 1,999
// shapes of the benchmarks' archive of a real game's size), qzgumps.flx (the
// odd archive, whose last frames end the viewer with its compression
// message) and QZFONTS.FLX.
int main(int argc, char** argv) {
  using namespace qzgfx;
  using namespace qzgfx::fixtures;
  const std::string size = argc == 3 ? argv[2] : "";
  const bool manySprites = size == "--many-sprites";
  const bool gameSized = size == "--game-sized";
  if (argc != 2 && !manySprites && !gameSized) {
    std::cerr << "usage: qzgfx-web-fixture DIR [--many-sprites | --game-sized]\n";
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

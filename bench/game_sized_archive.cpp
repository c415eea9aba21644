#include "game_sized_archive.h"

#include "support/sprite_art.h"

namespace qzgfx::bench {
namespace {

constexpr int kGameShapes = 1999;

}  // namespace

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

}  // namespace qzgfx::bench

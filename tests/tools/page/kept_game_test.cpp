#include "kept_game.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "support/game_folder.h"

namespace qzgfx::buttons {
namespace {

using fixtures::GameFolder;
using Bytes = std::vector<std::uint8_t>;

// The files made go where the viewer finds the game's own, in any case, or
// beside the palette where the game has none; the game's own is kept from
// the first time, so that each later file is compared with it, and the
// game as it was opened can be laid out again from what is kept.
TEST(KeptGameTest, FilesMadeTakeThePlaceOfTheGamesOwnWhichAreKept) {
  GameFolder game;
  game.writeFile("static/qzpal.pal", {1});
  game.writeFile("static/QzShapes.Flx", {'o', 'w', 'n'});
  game.writeFile("static/QZFONTS.FLX", {'f'});
  GameFolder work;
  work.writeFile("made/QZSHAPES.FLX", {'n', 'e', 'w'});
  work.writeFile("made/QZGUMPS.FLX", {'g'});
  work.writeFile("made/QZPAL.PAL", {2});
  const auto kept = work.path() / "kept";

  const auto placed = placeInGame(work.path() / "made", game.path(), kept);

  ASSERT_TRUE(placed);
  ASSERT_EQ(placed->size(), 3u);
  EXPECT_EQ((*placed)[0].name, "QZPAL.PAL");
  EXPECT_EQ((*placed)[0].file, game.path() / "static" / "qzpal.pal");
  EXPECT_EQ((*placed)[1].name, "QZSHAPES.FLX");
  EXPECT_EQ((*placed)[1].file, game.path() / "static" / "QzShapes.Flx");
  EXPECT_EQ((*placed)[2].name, "QZGUMPS.FLX");
  EXPECT_EQ((*placed)[2].file, game.path() / "static" / "QZGUMPS.FLX");
  for (const FilePlaced& file : *placed) EXPECT_FALSE(file.sameAsGame) << file.name;
  EXPECT_EQ(game.readFile("static/qzpal.pal"), Bytes{2});
  EXPECT_EQ(game.readFile("static/QzShapes.Flx"), (Bytes{'n', 'e', 'w'}));
  EXPECT_EQ(game.readFile("static/QZGUMPS.FLX"), Bytes{'g'});
  EXPECT_FALSE(std::filesystem::exists(game.path() / "static" / "QZSHAPES.FLX"));
  EXPECT_TRUE(std::filesystem::is_empty(work.path() / "made"));

  // The game as it was opened: what was replaced as kept, the rest as it
  // is, and nothing of the archive the game lacked.
  const auto own = work.path() / "own";
  ASSERT_TRUE(layOutGamesOwn(game.path(), kept, own));
  EXPECT_EQ(work.readFile("own/STATIC/QZPAL.PAL"), Bytes{1});
  EXPECT_EQ(work.readFile("own/STATIC/QZSHAPES.FLX"), (Bytes{'o', 'w', 'n'}));
  EXPECT_EQ(work.readFile("own/STATIC/QZFONTS.FLX"), Bytes{'f'});
  EXPECT_FALSE(std::filesystem::exists(own / "STATIC" / "QZGUMPS.FLX"));

  // A later file is compared with what the game had, not with the last one.
  work.writeFile("again/QZSHAPES.FLX", {'o', 'w', 'n'});
  const auto again = placeInGame(work.path() / "again", game.path(), kept);
  ASSERT_TRUE(again);
  ASSERT_EQ(again->size(), 1u);
  EXPECT_TRUE((*again)[0].sameAsGame);
  EXPECT_EQ(work.readFile("kept/QZSHAPES.FLX"), (Bytes{'o', 'w', 'n'}));
}

}  // namespace
}  // namespace qzgfx::buttons

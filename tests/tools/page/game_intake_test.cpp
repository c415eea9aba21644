#include "game_intake.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/game_folder.h"

namespace qzgfx::buttons {
namespace {

using Placed = std::vector<std::pair<std::string, std::string>>;

struct GivenFiles {
  const char* name;
  std::vector<std::string> given;
  // Each game file found: where it lay among those given, and where it goes.
  Placed placed;
};

class GameIntakeTest : public ::testing::TestWithParam<GivenFiles> {};

// The page is given a folder the user chose (with its own name above the
// files), the STATIC folder itself, or loose files; only the game's own
// files go into the game's folder, and each one that the viewer would read.
TEST_P(GameIntakeTest, FindsTheFilesTheViewerReadsAndPlacesThemWhereItFindsThem) {
  // The temporary folder holds a STATIC folder of its own.
  fixtures::GameFolder folder;
  for (const std::string& path : GetParam().given) folder.writeFile("given" / std::filesystem::path(path), {1});
  Placed placed;
  for (const GivenGameFile& file : gameFilesGiven(folder.path() / "given"))
    placed.emplace_back(file.given.generic_string(), file.place.generic_string());
  EXPECT_EQ(placed, GetParam().placed);
}

INSTANTIATE_TEST_SUITE_P(
    Intake, GameIntakeTest,
    ::testing::Values(
        GivenFiles{"TheGamesFolder",
                   {"QZ/STATIC/QZFONTS.FLX", "QZ/STATIC/QZGUMPS.FLX", "QZ/STATIC/QZPAL.PAL", "QZ/STATIC/QZSHAPES.FLX",
                    "QZ/QZ.EXE", "QZ/QZPAL.PAL"},
                   {{"QZ/STATIC/QZPAL.PAL", "STATIC/QZPAL.PAL"},
                    {"QZ/STATIC/QZSHAPES.FLX", "STATIC/QZSHAPES.FLX"},
                    {"QZ/STATIC/QZGUMPS.FLX", "STATIC/QZGUMPS.FLX"},
                    {"QZ/STATIC/QZFONTS.FLX", "STATIC/QZFONTS.FLX"}}},
        GivenFiles{
            "TheGamesFolderInLowerCase",
            {"game/static/qzpal.pal", "game/static/QzShapes.Flx", "game/saves/qzpal.pal"},
            {{"game/static/qzpal.pal", "static/qzpal.pal"}, {"game/static/QzShapes.Flx", "static/QzShapes.Flx"}}},
        GivenFiles{"TheStaticFolderItself",
                   {"static/qzpal.pal", "static/QZGUMPS.FLX", "static/notes.txt"},
                   {{"static/qzpal.pal", "STATIC/qzpal.pal"}, {"static/QZGUMPS.FLX", "STATIC/QZGUMPS.FLX"}}},
        GivenFiles{"LooseFiles",
                   {"QZFONTS.FLX", "README", "QZPAL.PAL"},
                   {{"QZPAL.PAL", "STATIC/QZPAL.PAL"}, {"QZFONTS.FLX", "STATIC/QZFONTS.FLX"}}},
        GivenFiles{"OneLooseFile", {"qzpal.pal"}, {{"qzpal.pal", "STATIC/qzpal.pal"}}},
        // The viewer reads the exact name first, then the others in the order of their names.
        GivenFiles{
            "TwoSpellingsOfOneFile", {"qzpal.pal", "QZPAL.PAL", "QzPal.Pal"}, {{"QZPAL.PAL", "STATIC/QZPAL.PAL"}}},
        GivenFiles{"TwoSpellingsOfTheStaticFolder",
                   {"QZ/STATIC/notes.txt", "QZ/static/QZPAL.PAL", "QZ/Static/QZPAL.PAL"},
                   {{"QZ/Static/QZPAL.PAL", "Static/QZPAL.PAL"}}},
        // A STATIC folder makes the folder the game's, whose files are never loose.
        GivenFiles{"AGamesFolderReadsNoLooseFiles", {"STATIC/notes.txt", "QZPAL.PAL", "QZSHAPES.FLX"}, {}},
        GivenFiles{"FilesDeeperThanTheGamesFolder", {"a/b/STATIC/QZPAL.PAL", "a/b/QZPAL.PAL"}, {}},
        GivenFiles{"FilesInTwoFolders", {"x/QZPAL.PAL", "y/STATIC/QZSHAPES.FLX"}, {}}),
    [](const ::testing::TestParamInfo<GivenFiles>& info) { return info.param.name; });

}  // namespace
}  // namespace qzgfx::buttons

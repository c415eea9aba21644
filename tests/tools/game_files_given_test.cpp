#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo_data.h"
#include "replay.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

// A file put in another's place; removed first, as MinGW's copy_file does not
// write over an existing file.
void putInPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::remove(to);
  std::filesystem::copy_file(from, to);
}

using fixtures::countingShape;
using fixtures::GameFolder;
using fixtures::InFolder;
using fixtures::testPalette;

struct Shown {
  int status = 0;
  std::vector<std::uint8_t> screen;
  std::vector<std::uint8_t> text;
  std::string errors;
};

// The demo as the game, and beside it a palette and three archives of other
// pictures under names of their own in a folder of mods, with the same four
// files placed into a copy of the game under the game's names.
class GameFilesGivenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ostringstream errors;
    ASSERT_TRUE(writeDemoGameFolder(work.path() / "game", errors)) << errors.str();
    mods.writePalette(testPalette());
    mods.writeArchive("QZSHAPES.FLX", {std::nullopt, countingShape(3, 40), countingShape(2, 60)});
    mods.writeArchive("QZGUMPS.FLX", {countingShape(4, 80)});
    mods.writeArchive("QZFONTS.FLX", {std::nullopt, std::nullopt, countingShape(5, 100)});
    std::filesystem::create_directories(work.path() / "mods");
    std::filesystem::copy(work.path() / "game", work.path() / "placed", std::filesystem::copy_options::recursive);
    for (const auto& [gameName, looseName] : kFiles) {
      std::filesystem::copy_file(mods.path() / "STATIC" / gameName, work.path() / "mods" / looseName);
      putInPlace(mods.path() / "STATIC" / gameName, work.path() / "placed/STATIC" / gameName);
    }
  }

  Shown replayIn(const std::string& folder, std::vector<std::string> arguments, const std::vector<std::string>& keys) {
    const InFolder in(work.path() / folder);
    for (const char* output : {"--screen", "screen.raw", "--text", "screen.txt"}) arguments.emplace_back(output);
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    std::ostringstream errors;
    Shown shown;
    shown.status = runReplay(arguments, errors);
    shown.errors = errors.str();
    shown.screen = work.readFile(folder + "/screen.raw");
    shown.text = work.readFile(folder + "/screen.txt");
    return shown;
  }

  static constexpr std::pair<const char*, const char*> kFiles[] = {
      {"QZPAL.PAL", "colours.pal"}, {"QZSHAPES.FLX", "new shapes.flx"}, {"QZGUMPS.FLX", "g"}, {"QZFONTS.FLX", "f.bin"}};
  const std::vector<std::string> allGiven = {"--palette", "../mods/colours.pal", "--shapes", "../mods/new shapes.flx",
                                             "--gumps",   "../mods/g",           "--fonts",  "../mods/f.bin"};
  GameFolder work;
  GameFolder mods;
};

// What the viewer shows of the archives, the F menu and the information
// panel among it, with the archives' names as the game's.
const std::vector<std::vector<std::string>> kKeys = {
    {}, {"Right", "Right", "]"}, {"i"}, {"f"}, {"f", "2", "i"}, {"f", "3", "End"}, {"F1"}, {"Esc"},
};

TEST_F(GameFilesGivenTest, GivenFilesShowAsTheSameFilesPlacedInTheGameFolder) {
  for (const std::vector<std::string>& keys : kKeys) {
    const std::string said = keys.empty() ? "no keys" : keys.front() + "...";
    const Shown placed = replayIn("placed", {}, keys);
    ASSERT_EQ(placed.status, 0) << placed.errors;
    const Shown given = replayIn("game", allGiven, keys);
    EXPECT_EQ(given.status, 0) << given.errors;
    EXPECT_EQ(given.screen, placed.screen) << said;
    EXPECT_EQ(given.text, placed.text) << said;
  }
  // And not what the game's own files show.
  EXPECT_NE(replayIn("game", {}, {}).screen, replayIn("game", allGiven, {}).screen);
}

TEST_F(GameFilesGivenTest, OneGivenArchiveTakesThePlaceOfTheGamesOwnAlone) {
  putInPlace(work.path() / "game/STATIC/QZPAL.PAL", work.path() / "placed/STATIC/QZPAL.PAL");
  for (const char* other : {"QZGUMPS.FLX", "QZFONTS.FLX"})
    putInPlace(work.path() / "game/STATIC" / other, work.path() / "placed/STATIC" / other);
  for (const std::vector<std::string>& keys : kKeys) {
    const Shown given = replayIn("game", {"--shapes", "../mods/new shapes.flx"}, keys);
    EXPECT_EQ(given.screen, replayIn("placed", {}, keys).screen);
  }
  // From a folder that holds no game, the files given are the game.
  std::vector<std::string> fromEmpty = allGiven;
  for (std::string& argument : fromEmpty) {
    if (argument.starts_with("../")) argument.insert(0, "../");
  }
  std::filesystem::create_directories(work.path() / "empty/deeper");
  EXPECT_EQ(replayIn("empty/deeper", fromEmpty, {"]"}).screen, replayIn("placed", {}, {"]"}).screen);
}

TEST_F(GameFilesGivenTest, AMissingGivenFileIsRefusedAndAGameWithoutPaletteSaysTheGamesName) {
  const Shown missing = replayIn("game", {"--shapes", "NEW.FLX"}, {});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.errors.find("--shapes: File does not exist: NEW.FLX"), std::string::npos) << missing.errors;

  std::filesystem::create_directories(work.path() / "empty");
  const Shown noPalette = replayIn("empty", {"--shapes", "../mods/new shapes.flx"}, {});
  EXPECT_EQ(noPalette.status, 1);
  EXPECT_EQ(noPalette.errors,
            "qzgfx-replay: STATIC\\QZPAL.PAL not found!\n"
            "qzgfx-replay: Make sure QZGFX.EXE is in the same directory as QZ.EXE\n");
}

}  // namespace
}  // namespace qzgfx

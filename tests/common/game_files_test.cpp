#include "common/game_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::GameFolder;
using fixtures::InFolder;

TEST(GameFilesTest, FindsTheExactNameFirst) {
  GameFolder folder;
  folder.writeFile("STATIC/QZPAL.PAL", {1});
  folder.writeFile("STATIC/qzpal.pal", {2});
  const InFolder in(folder.path());
  EXPECT_EQ(findGameFile("STATIC\\QZPAL.PAL"), std::filesystem::path("STATIC/QZPAL.PAL"));
}

TEST(GameFilesTest, MatchesEachPartWithoutRegardToCaseWhenTheExactNameIsMissing) {
  GameFolder folder;
  std::filesystem::remove(folder.path() / "STATIC");
  folder.writeFile("static/QzShapes.flx", {1});
  const InFolder in(folder.path());
  EXPECT_EQ(findGameFile("STATIC\\QZSHAPES.FLX"), std::filesystem::path("static/QzShapes.flx"));
}

TEST(GameFilesTest, FindsOnlyRegularFilesAndNeverTreatsNamesAsPatterns) {
  GameFolder folder;
  std::filesystem::create_directories(folder.path() / "STATIC/QZFONTS.FLX");
  folder.writeFile("STATIC/QZGUMPSX.FLX", {1});
  const InFolder in(folder.path());
  EXPECT_EQ(findGameFile("STATIC\\QZFONTS.FLX"), std::nullopt);
  EXPECT_EQ(findGameFile("STATIC\\QZGUMPS?.FLX"), std::nullopt);
  EXPECT_EQ(findGameFile("STATIC\\*.FLX"), std::nullopt);
  EXPECT_EQ(findGameFile("STATIC\\QZSHAPES.FLX"), std::nullopt);
}

TEST(GameFilesTest, LooksBelowAnotherFolderWhenOneIsGiven) {
  GameFolder folder;
  folder.writeFile("STATIC/qzpal.pal", {1});
  EXPECT_EQ(findGameFile("STATIC\\QZPAL.PAL", folder.path()), folder.path() / "STATIC/qzpal.pal");
  EXPECT_EQ(findGameFile("STATIC\\QZPAL.PAL", folder.path() / "STATIC"), std::nullopt);
}

// A game folder laid out entry by entry, in the order given: a name ending
// in "/" is a folder, any other a file.
struct LookupCase {
  std::string name;
  std::vector<std::string> entries;
  std::string gameName;
  std::optional<std::string> found;
};

void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class GameFileLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(GameFileLookupTest, FindsOnlyFoldersOnTheWayAndAFileAtTheEnd) {
  const LookupCase& c = GetParam();
  GameFolder folder;
  std::filesystem::remove(folder.path() / "STATIC");
  for (const std::string& entry : c.entries) {
    if (entry.ends_with('/')) {
      std::filesystem::create_directories(folder.path() / entry);
    } else {
      folder.writeFile(entry, {1});
    }
  }
  const InFolder in(folder.path());
  const auto found = findGameFile(c.gameName);
  if (c.found) {
    EXPECT_EQ(found, std::filesystem::path(*c.found));
  } else {
    EXPECT_EQ(found, std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameFileLookupTest,
    ::testing::Values(
        LookupCase{"AFolderBesideAPlainFileOfTheSameName",
                   {"STATIC", "static/QZPAL.PAL"},
                   "STATIC\\QZPAL.PAL",
                   "static/QZPAL.PAL"},
        LookupCase{"AFileBesideAFolderOfTheSameName",
                   {"STATIC/QZSHAPES.FLX/", "STATIC/qzshapes.flx"},
                   "STATIC\\QZSHAPES.FLX",
                   "STATIC/qzshapes.flx"},
        LookupCase{
            "AFileAndAFolderThatDifferInCase", {"STatic", "Static/QZPAL.PAL"}, "STATIC\\QZPAL.PAL", "Static/QZPAL.PAL"},
        LookupCase{"AFileAndAFolderThatDifferInCaseMadeTheOtherWayRound",
                   {"Static/QZPAL.PAL", "STatic"},
                   "STATIC\\QZPAL.PAL",
                   "Static/QZPAL.PAL"},
        LookupCase{"OfSeveralSpellingsTheFirstByName",
                   {"static/qzpal.pal", "Static/qzpal.pal", "Static/QzPal.Pal", "sTATIC/QZPAL.PAL"},
                   "STATIC\\QZPAL.PAL",
                   "Static/QzPal.Pal"},
        LookupCase{"AnExactFolderWithoutTheFileGivesWayToAnotherSpelling",
                   {"STATIC/QZGUMPS.FLX", "static/QZPAL.PAL"},
                   "STATIC\\QZPAL.PAL",
                   "static/QZPAL.PAL"},
        LookupCase{"OnlyPlainFilesWhereTheFolderShouldBe", {"STATIC", "static"}, "STATIC\\QZPAL.PAL", std::nullopt},
        LookupCase{"OnlyFoldersWhereTheFileShouldBe",
                   {"STATIC/QZPAL.PAL/", "STATIC/qzpal.pal/"},
                   "STATIC\\QZPAL.PAL",
                   std::nullopt}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qzgfx

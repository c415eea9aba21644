/*
 * Builds game folders on disk and checks which path findGameFile returns for a name written with
 * backslashes. The exact spelling is preferred, then other spellings of each part are tried, with
 * folders required on the way and a regular file at the end. Some tests make the temporary folder
 * the current one through InFolder and get relative paths; others pass a base folder and get paths
 * below it. Tests that need two spellings side by side skip themselves where the file system does
 * not keep case apart.
 */
#include "common/game_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/utf8_paths.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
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
  // Paths are compared, not contents, so the check also holds where the two names above are one
  // file.
  EXPECT_EQ(findGameFile("STATIC\\QZPAL.PAL"), std::filesystem::path("STATIC/QZPAL.PAL"));
}

TEST(GameFilesTest, MatchesEachPartWithoutRegardToCaseWhenTheExactNameIsMissing) {
  GameFolder folder;
  if (!fixtures::keepsCaseApart(folder.path())) GTEST_SKIP() << "names here differ in more than their case";
  // GameFolder comes with an empty STATIC, which would otherwise stand beside the lower-case
  // folder this test is about.
  std::filesystem::remove(folder.path() / "STATIC");
  folder.writeFile("static/QzShapes.flx", {1});
  const InFolder in(folder.path());
  EXPECT_EQ(findGameFile("STATIC\\QZSHAPES.FLX"), std::filesystem::path("static/QzShapes.flx"));
}

TEST(GameFilesTest, FindsOnlyRegularFilesAndNeverTreatsNamesAsPatterns) {
  GameFolder folder;
  // A folder with the very name asked for, which must not pass as a file.
  std::filesystem::create_directories(folder.path() / "STATIC/QZFONTS.FLX");
  folder.writeFile("STATIC/QZGUMPSX.FLX", {1});
  const InFolder in(folder.path());
  EXPECT_EQ(findGameFile("STATIC\\QZFONTS.FLX"), std::nullopt);
  // As a pattern this would match QZGUMPSX.FLX, and so would the next one.
  EXPECT_EQ(findGameFile("STATIC\\QZGUMPS?.FLX"), std::nullopt);
  EXPECT_EQ(findGameFile("STATIC\\*.FLX"), std::nullopt);
  EXPECT_EQ(findGameFile("STATIC\\QZSHAPES.FLX"), std::nullopt);
}

TEST(GameFilesTest, LooksBelowAnotherFolderWhenOneIsGiven) {
  GameFolder folder;
  if (!fixtures::keepsCaseApart(folder.path())) GTEST_SKIP() << "names here differ in more than their case";
  folder.writeFile("STATIC/qzpal.pal", {1});
  // The current folder is not changed here, so the file can only be found through the second
  // argument, which is also kept at the front of the result.
  EXPECT_EQ(findGameFile("STATIC\\QZPAL.PAL", folder.path()), folder.path() / "STATIC/qzpal.pal");
  // Below STATIC the name would need another STATIC inside it, so nothing is found.
  EXPECT_EQ(findGameFile("STATIC\\QZPAL.PAL", folder.path() / "STATIC"), std::nullopt);
}

// The game's folder and the files beside the game's may have names in any
// language; a file that is missing is looked for among them all.
TEST(GameFilesTest, FindsTheFilesInAFolderOfAnyNameAmongNamesOfAnyLanguage) {
  GameFolder folder;
  const std::filesystem::path game = folder.path() / pathFromUtf8("ゲーム Ünïcode");
  const std::filesystem::path stray = game / "static" / pathFromUtf8("Übersicht-ゲーム.txt");
  // Creates both the game folder and its static folder, which the writes below need.
  std::filesystem::create_directories(stray.parent_path());
  ASSERT_TRUE(writeWholeFile(game / "static" / "QzPal.pal", std::vector<std::uint8_t>{1}, StreamTarget::Refused));
  ASSERT_TRUE(writeWholeFile(stray, std::vector<std::uint8_t>{2}, StreamTarget::Refused));
  const auto found = findGameFile("STATIC\\QZPAL.PAL", game);
  ASSERT_TRUE(found.has_value());
  // Compared by content because the spelling of the path depends on whether the system keeps case
  // apart.
  EXPECT_EQ(readWholeFile(*found), std::vector<std::uint8_t>{1});
  // With no match to stop at, the search has to get past the stray file's name as well.
  EXPECT_EQ(findGameFile("STATIC\\QZFONTS.FLX", game), std::nullopt);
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
  if (!fixtures::keepsCaseApart(folder.path())) GTEST_SKIP() << "names here differ in more than their case";
  // Several cases put a plain file named STATIC here, which needs the fixture's empty folder out
  // of the way.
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

// In OfSeveralSpellingsTheFirstByName capitals sort before small letters, so Static is taken
// before sTATIC and static, and inside it QzPal.Pal before qzpal.pal. The exactly spelled file in
// sTATIC loses because the folder is decided first.
// AnExactFolderWithoutTheFileGivesWayToAnotherSpelling shows that a folder without the file does
// not end the search. The two cases on a file and a folder that differ in case have the same
// entries in opposite order and expect the same path.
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

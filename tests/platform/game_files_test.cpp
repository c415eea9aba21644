/*
 * Checks how a game file name with backslashes is turned into a real path: the exact spelling
 * wins, then each part may match in another case. Only a regular file counts as found, and without
 * one the result is nullopt.
 */
#include "platform/game_files.h"

#include <gtest/gtest.h>

#include "support/game_folder.h"

namespace qzgfx {
namespace {

using testing::GameFolder;
using testing::InFolder;

TEST(GameFilesTest, FindsTheExactNameFirst) {
  GameFolder folder;
  folder.writeFile("STATIC/QZPAL.PAL", {1});
  // The two names differ in case only, so this needs a file system that tells them apart.
  folder.writeFile("STATIC/qzpal.pal", {2});
  const InFolder in(folder.path());
  EXPECT_EQ(findGameFile("STATIC\\QZPAL.PAL"), std::filesystem::path("STATIC/QZPAL.PAL"));
}

TEST(GameFilesTest, MatchesEachPartWithoutRegardToCaseWhenTheExactNameIsMissing) {
  GameFolder folder;
  // GameFolder makes STATIC itself. It has to go so that the folder part, too, can match only by
  // ignoring case.
  std::filesystem::remove(folder.path() / "STATIC");
  folder.writeFile("static/QzShapes.flx", {1});
  const InFolder in(folder.path());
  EXPECT_EQ(findGameFile("STATIC\\QZSHAPES.FLX"), std::filesystem::path("static/QzShapes.flx"));
}

TEST(GameFilesTest, FindsOnlyRegularFilesAndNeverTreatsNamesAsPatterns) {
  GameFolder folder;
  // A folder that bears the wanted file name must not be taken for the file.
  std::filesystem::create_directories(folder.path() / "STATIC/QZFONTS.FLX");
  // Read as a pattern, QZGUMPS?.FLX and *.FLX would both match this file.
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
  // The given folder comes back in front of the path. With STATIC itself as the base, the name
  // would need a second STATIC below it.
  EXPECT_EQ(findGameFile("STATIC\\QZPAL.PAL", folder.path()), folder.path() / "STATIC/qzpal.pal");
  EXPECT_EQ(findGameFile("STATIC\\QZPAL.PAL", folder.path() / "STATIC"), std::nullopt);
}

}  // namespace
}  // namespace qzgfx

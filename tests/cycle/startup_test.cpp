/*
 * Runs the viewer on a headless platform and checks how it starts and ends: exit status, screen
 * mode, text rows, palette and pixels. A test first puts palette and archive files into the
 * fixture's folder, or leaves some out, and then runs the viewer there with an optional list of
 * scripted keys. The screen mode tells how far a failed start got: StartupText when the palette
 * could not be loaded, Text when the palette was loaded but the archive was missing. A run also
 * ends when its keys run out, so keysRanOut tells that ending from one the program chose itself.
 */
#include <gtest/gtest.h>

#include "platform/headless/screen_text.h"
#include "platform/program.h"
#include "support/child_process.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::countingShape;
using fixtures::GameFolder;
using fixtures::pressing;
using fixtures::runViewerIn;
using fixtures::testPalette;

class StartUpTest : public ::testing::Test {
 protected:
  // The archive's first entry is left empty and the shape stands second, so a viewer started on
  // this folder also meets a gap at index 0.
  void writeGame() {
    folder.writePalette(testPalette());
    folder.writeArchive("QZSHAPES.FLX", {std::nullopt, countingShape(2, 40)});
  }

  // GoogleTest builds a new fixture for each test, so a test has to write the files it needs
  // itself.
  GameFolder folder;
};

TEST_F(StartUpTest, WithoutThePaletteTheTwoLinesGoOnTheScreenAsItWasFound) {
  const auto run = runViewerIn(folder);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.screen().mode(), ScreenMode::StartupText);
  EXPECT_EQ(run.trimmedText(1), "STATIC\\QZPAL.PAL not found!");
  EXPECT_EQ(run.trimmedText(2), "Make sure QZGFX.EXE is in the same directory as QZ.EXE");
  EXPECT_EQ(run.trimmedText(3), "");
}

TEST_F(StartUpTest, AMissingArchiveEndsOnACleanTextScreenAfterThePaletteWasLoaded) {
  folder.writePalette(testPalette());
  const auto run = runViewerIn(folder);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.screen().mode(), ScreenMode::Text);
  EXPECT_EQ(run.trimmedText(1), "STATIC\\QZSHAPES.FLX not found!");
  EXPECT_EQ(run.trimmedText(2), "Make sure QZGFX.EXE is in the same directory as QZ.EXE");
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(run.trimmedText(row), "") << row;
  // The palette must still be the file's: going back to text mode does not undo the load.
  EXPECT_EQ(run.screen().palette(), testPalette());
  EXPECT_FALSE(run.platform->keysRanOut());  // it never waited for a key
}

TEST_F(StartUpTest, EscLeavesOnlyTheTitleLinesAndSucceeds) {
  writeGame();
  const auto run = runViewerIn(folder, pressing({keys::right, keys::escape}));
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.screen().mode(), ScreenMode::Text);
  EXPECT_EQ(run.trimmedText(1), "QZGFX 1.0 - graphics viewer for QZ");
  EXPECT_EQ(run.trimmedText(2), "Shows the shapes, gumps and fonts of QZ and saves them as BMP files.");
  EXPECT_EQ(run.trimmedText(3), "Free software under the MIT licence.");
  for (int row = 4; row <= 25; ++row) EXPECT_EQ(run.trimmedText(row), "") << row;
  // Esc was the last key given, so this shows that the program stopped on it and did not ask for
  // another.
  EXPECT_FALSE(run.platform->keysRanOut());
}

TEST_F(StartUpTest, AClosedWindowQuitsAsEscDoes) {
  writeGame();
  // runViewer is given no folder, so this guard has to stay in scope until it returns.
  fixtures::InFolder in(folder.path());
  HeadlessPlatform platform(pressing({KeyPress::closeRequest()}));
  EXPECT_EQ(runViewer(platform), 0);
  // The title is 34 characters long; what follows it in the row is not compared.
  EXPECT_EQ(screenTextRow(platform.display(), 1).substr(0, 34), "QZGFX 1.0 - graphics viewer for QZ");
}

TEST_F(StartUpTest, TheViewFrameIsDrawnOnceAroundTheViewArea) {
  writeGame();
  // With no keys given the run ends at the first wait for one, which leaves the viewer's graphics
  // screen in place for the pixel checks.
  const auto run = runViewerIn(folder);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_TRUE(run.platform->keysRanOut());
  // The four corners and a point on each side of a frame spanning x 0 to 319 and y 0 to 182.
  for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {0, 182}, {319, 182}, {160, 0}, {0, 90}, {319, 90}, {160, 182}})
    EXPECT_EQ(run.pixel(x, y), 15) << x << "," << y;
  // One pixel in from two opposite corners the colour is already another, so the frame is one
  // pixel thick there.
  EXPECT_EQ(run.pixel(1, 1), 255);
  EXPECT_EQ(run.pixel(318, 181), 255);
  // Row 183 lies just below the frame. ASSERT stops at the first wrong pixel, where EXPECT could
  // report 320.
  for (int x = 0; x < 320; ++x) ASSERT_EQ(run.pixel(x, 183), 0) << x;
}

TEST_F(StartUpTest, ThePaletteComesFromItsFileAfterFourUnreadBytes) {
  std::vector<std::uint8_t> file = buildPaletteFile(testPalette());
  file[0] = file[1] = file[2] = file[3] = 0x3F;
  file[4] = 0xC1;  // only the low six bits count
  // Four leading bytes and 256 colours of three components: 4 + 768 = 772.
  file.resize(772);
  folder.writeFile("STATIC/QZPAL.PAL", file);
  folder.writeArchive("QZSHAPES.FLX", {countingShape(1, 40)});
  const auto run = runViewerIn(folder);
  Palette expected = testPalette();
  // 0xC1 is 1100 0001 in binary; its low six bits give 1. The 0x3F bytes before it must not show
  // up anywhere.
  expected[0] = 1;
  EXPECT_EQ(run.screen().palette(), expected);
}

// A palette that cannot be shown whole would give a black window that says
// nothing; the program says what is wrong before the screen changes.
TEST_F(StartUpTest, APaletteFileCutShortEndsTheProgramSayingSo) {
  std::vector<std::uint8_t> file = buildPaletteFile(testPalette());
  // One byte short of 772, the smallest cut there can be.
  file.resize(771);
  folder.writeFile("STATIC/QZPAL.PAL", file);
  folder.writeArchive("QZSHAPES.FLX", {countingShape(1, 40)});
  const auto run = runViewerIn(folder);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.screen().mode(), ScreenMode::StartupText);
  EXPECT_EQ(run.trimmedText(1), "STATIC\\QZPAL.PAL is too short: 771 of its 772 bytes!");
  // The hint about the directory belongs to a missing file; here the file was found, so row 2
  // stays empty.
  EXPECT_EQ(run.trimmedText(2), "");
  EXPECT_FALSE(run.platform->keysRanOut());
}

TEST_F(StartUpTest, AnUnreadablePaletteEndsTheProgramSayingSo) {
#if defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "the browser's file system has no other user to run as";
#endif
  writeGame();
  // The checks are folded into one bool, which the optional result carries. An empty result means
  // the run under another user could not be made, and that fails the test instead of passing
  // unnoticed.
  const auto result = fixtures::whileUnreadable(folder.path(), folder.path() / "STATIC/QZPAL.PAL", [&] {
    const auto run = runViewerIn(folder);
    return run.exitStatus == 1 && run.screen().mode() == ScreenMode::StartupText &&
           run.trimmedText(1) == "STATIC\\QZPAL.PAL cannot be read!" && run.trimmedText(2).empty();
  });
  ASSERT_TRUE(result.has_value()) << "could not run as an unprivileged user";
  EXPECT_TRUE(*result);
}

TEST_F(StartUpTest, AGameFolderInLowerCaseIsFound) {
  // remove deletes a folder only when it is empty, so this has to come before anything is written
  // into STATIC.
  std::filesystem::remove(folder.path() / "STATIC");
  folder.writeFile("static/qzpal.pal", buildPaletteFile(testPalette()));
  folder.writeFile("static/qzshapes.flx", buildArchive({countingShape(1, 40)}).bytes);
  const auto run = runViewerIn(folder);
  EXPECT_EQ(run.exitStatus, 0);
  // A single entry is both first and last, hence 0/0.
  EXPECT_EQ(run.trimmedText(24), "Type: 0/0  Frame: 0/0");
}

TEST_F(StartUpTest, AGameFolderBesideAPlainFileOfTheSameNameIsFound) {
  // Where case is ignored, STATIC and static would be one name, and the file and the folder below
  // could not both exist.
  if (!fixtures::keepsCaseApart(folder.path())) GTEST_SKIP() << "names here differ in more than their case";
  std::filesystem::remove(folder.path() / "STATIC");
  folder.writeFile("STATIC", {1, 2, 3});
  folder.writeFile("static/QZPAL.PAL", buildPaletteFile(testPalette()));
  folder.writeFile("static/QZSHAPES.FLX/readme", {1});  // a folder where the archive should be
  folder.writeFile("static/qzshapes.flx", buildArchive({countingShape(1, 40)}).bytes);
  const auto run = runViewerIn(folder);
  // Row 1 is where a failed start puts its message, so it is printed if the status is wrong.
  EXPECT_EQ(run.exitStatus, 0) << run.trimmedText(1);
  EXPECT_EQ(run.trimmedText(24), "Type: 0/0  Frame: 0/0");
}

}  // namespace
}  // namespace qzgfx

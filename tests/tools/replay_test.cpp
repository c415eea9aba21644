/*
 * Runs runReplay in a temporary game folder with a list of options and key tokens, then checks the
 * exit status, the error text and the files it wrote. The fixture supplies a palette and one
 * archive, and gathers the error output of all runs in a test into one stream. The tests cover the
 * screen, palette, text and tones files, the statuses 0, 1 and 2, and where options end and keys
 * begin.
 */
#include "replay.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::countingShape;
using fixtures::GameFolder;
using fixtures::InFolder;
using fixtures::testPalette;

class ReplayTest : public ::testing::Test {
 protected:
  // Entry 0 is empty and entry 1 has three frames, numbered 0 to 2 in the viewer's status row. The
  // tests expect colour 40 in frame 0 and 41 in frame 1.
  void SetUp() override {
    folder.writePalette(testPalette());
    folder.writeArchive("QZSHAPES.FLX", {std::nullopt, countingShape(3, 40)});
  }

  int replay(const std::vector<std::string>& arguments) {
    // Named so that it lives until runReplay returns. The relative file names in the arguments
    // then land in the folder that the tests read from.
    const InFolder in(folder.path());
    return runReplay(arguments, errors);
  }

  std::string readText(const std::string& name) const {
    const std::vector<std::uint8_t> bytes = folder.readFile(name);
    return {bytes.begin(), bytes.end()};
  }

  std::vector<std::string> readLines(const std::string& name) const {
    std::istringstream text(readText(name));
    std::vector<std::string> lines;
    // getline yields no extra empty line after a final newline, so the count of lines is the count
    // of rows.
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  GameFolder folder;
  std::ostringstream errors;
};

TEST_F(ReplayTest, WritesTheScreenAsItIsWhenTheKeysRunOut) {
  EXPECT_EQ(
      replay({"--screen", "s.raw", "--screen-palette", "p.bin", "--text", "t.txt", "--tones", "tones.txt", "Right"}),
      0);
  const std::vector<std::uint8_t> raw = folder.readFile("s.raw");
  // One byte for each pixel of a 320x200 screen, so the pixel at (x, y) is at y * 320 + x.
  ASSERT_EQ(raw.size(), 64000u);
  EXPECT_EQ(raw[158 * 320 + 161], 41);  // frame 1 is two pixels of colour 41
  EXPECT_EQ(raw[0], 15);
  const std::vector<std::uint8_t> palette = folder.readFile("p.bin");
  const Palette expected = testPalette();
  // The palette file holds the game's own component values, not values widened to 8 bits.
  EXPECT_EQ(palette, std::vector<std::uint8_t>(expected.begin(), expected.end()));
  const std::vector<std::string> rows = readLines("t.txt");
  ASSERT_EQ(rows.size(), 25u);
  // Rows are padded to 40 columns: 21 characters and 19 spaces here, 9 + 20 + 11 in the next.
  EXPECT_EQ(rows[23], "Type: 1/1  Frame: 1/2" + std::string(19, ' '));
  EXPECT_EQ(rows[24], "Size: 2x1" + std::string(20, ' ') + "F1 for help");
  EXPECT_EQ(readText("tones.txt"), "");
}

TEST_F(ReplayTest, TheScreenFileFollowsItsExtension) {
  ASSERT_EQ(replay({"--screen", "s.BMP"}), 0);
  const std::vector<std::uint8_t> bmp = folder.readFile("s.BMP");
  // 14 bytes of file header, 40 of info header and 256 palette entries of 4 bytes make 1078.
  ASSERT_EQ(bmp.size(), 1078u + 64000u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(bmp[28], 8);                                  // bits per pixel
  // Row 158 from the top is row 41 from the bottom, so the pixel is at 1078 + 41 * 320 + 160 =
  // 14358.
  EXPECT_EQ(bmp[1078 + (199 - 158) * 320 + 160], 40);     // rows stored bottom-up
  // Palette entries run blue, green, red, so red is at offset 2. Adding 31 rounds to nearest:
  // 10231 / 63 gives 162.
  EXPECT_EQ(bmp[54 + 4 * 40 + 2], (40 * 255 + 31) / 63);  // red of colour 40, widened to 8 bits

  ASSERT_EQ(replay({"--screen", "s.png"}), 0);
  const std::vector<std::uint8_t> png = folder.readFile("s.png");
  // The 8-byte signature and the 25-byte IHDR chunk come to 33. Width and height are big-endian at
  // 16 and 20, so their low bytes are at 19 and 23.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  EXPECT_EQ(png[19], 64);  // width 320 = 0x140
  EXPECT_EQ(png[23], 200);
}

TEST_F(ReplayTest, TheExitStatusIsTheViewers) {
  // Right comes after the viewer has ended, and is no error. The text left is then an 80-column
  // screen, hence the first newline at 80.
  EXPECT_EQ(replay({"--text", "t.txt", "Left", "Esc", "Right"}), 0);
  EXPECT_EQ(readText("t.txt").substr(0, 35), "QZGFX 1.0 - graphics viewer for QZ ");
  EXPECT_EQ(readText("t.txt").find('\n'), 80u);

  std::filesystem::remove(folder.path() / "STATIC/QZSHAPES.FLX");
  EXPECT_EQ(replay({"--text", "t.txt"}), 1);
  EXPECT_EQ(readText("t.txt").substr(0, 30), "STATIC\\QZSHAPES.FLX not found!");
}

// A failure exit says why on standard error, as qzgfx does.
TEST_F(ReplayTest, AFailureExitSaysWhyOnStandardError) {
  EXPECT_EQ(replay({"Esc"}), 0);
  EXPECT_EQ(errors.str(), "");
  // A readable archive whose one entry is empty, so the failure is about images and not about a
  // missing file.
  folder.writeArchive("QZSHAPES.FLX", {std::nullopt});
  EXPECT_EQ(replay({}), 1);
  EXPECT_EQ(errors.str(), "qzgfx-replay: STATIC\\QZSHAPES.FLX holds no images!\n");
}

TEST_F(ReplayTest, AnUnknownTokenStopsBeforeAnythingRuns) {
  // Right is valid and comes first, yet no screen file appears: the tokens are checked before the
  // first one is played.
  EXPECT_EQ(replay({"--screen", "s.raw", "Right", "Sideways"}), 2);
  EXPECT_EQ(errors.str(), "qzgfx-replay: unknown key token 'Sideways'\n");
  EXPECT_TRUE(folder.readFile("s.raw").empty());
}

TEST_F(ReplayTest, OptionsWithoutAFileOrAnUnknownScreenFormatAreRefused) {
  EXPECT_EQ(replay({"--screen"}), 2);
  EXPECT_EQ(replay({"--screen", "s.gif"}), 2);
  EXPECT_FALSE(errors.str().empty());
}

TEST_F(ReplayTest, IdlePollsAndTypedTextReachTheViewer) {
  // Covers three token forms: idle, type with two characters, and chr with a character code, where
  // 91 is the ASCII code of [.
  EXPECT_EQ(replay({"--text", "t.txt", "idle:500", "type:]]", "chr:91"}), 0);
  EXPECT_EQ(readLines("t.txt").at(23).substr(0, 21), "Type: 1/1  Frame: 0/2");
}

TEST_F(ReplayTest, KeysThatLookLikeOptionsAreKeysOnceTheKeysHaveBegun) {
  // The single dash is taken as a key and ends the options, so the later -- is looked up as a key
  // and fails.
  EXPECT_EQ(replay({"--text", "t.txt", "-", "[", "--"}), 2);
  EXPECT_EQ(errors.str(), "qzgfx-replay: unknown key token '--'\n");
  // Empties the shared stream, so the next comparison sees one run's message.
  errors.str("");
  EXPECT_EQ(replay({"Right", "--screen", "s.raw"}), 2);
  EXPECT_EQ(errors.str(), "qzgfx-replay: unknown key token '--screen'\n");
  EXPECT_TRUE(folder.readFile("s.raw").empty());
  errors.str("");
  EXPECT_EQ(replay({"-", "[", "Right"}), 0);
  EXPECT_EQ(errors.str(), "");
}

TEST_F(ReplayTest, HelpAndVersionAreWrittenAndNothingRuns) {
  std::ostringstream output;
  // Calls runReplay directly, as the replay helper passes no output stream.
  EXPECT_EQ(runReplay({"--help"}, errors, output), 0);
  EXPECT_NE(output.str().find("Usage: qzgfx-replay [--palette FILE] [--shapes FILE]"), std::string::npos);
  output.str("");
  EXPECT_EQ(runReplay({"-h"}, errors, output), 0);
  EXPECT_NE(output.str().find("--tones FILE"), std::string::npos);
  output.str("");
  EXPECT_EQ(runReplay({"--version"}, errors, output), 0);
  EXPECT_EQ(output.str(), "qzgfx-replay 1.0\n");
  EXPECT_EQ(errors.str(), "");
}

}  // namespace
}  // namespace qzgfx

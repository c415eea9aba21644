/*
 * Writes the game's palette out in each supported format and reads palettes back into the game's
 * own file form, checking bytes, messages and exit statuses. The fixture installs a palette with a
 * recognisable header and keeps its bytes as the reference for what comes back. A parameterised
 * suite built on the same fixture feeds in malformed files, each of which must give one exact line
 * and no output file. PNG input is tested apart, because its bad files have to be built or edited
 * in code, and the last test checks the 6-bit to 8-bit conversion by itself.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "image/png_files.h"
#include "sprites_fixture.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::fileBytes;
using fixtures::GameFolder;
using fixtures::runSpritesIn;
using fixtures::SpritesRun;

// A palette file whose four leading bytes, which the viewer does not read,
// are not zero, so that a file written from an edited palette shows it kept them.
std::vector<std::uint8_t> paletteFileWithHeader(const Palette& palette) {
  // Colours start at offset 4, three bytes each, so the file is 4 + 3 * 256 = 772 bytes long and
  // the four assignments below touch no colour.
  std::vector<std::uint8_t> file = buildPaletteFile(palette);
  file[0] = 'Q';
  file[1] = 'Z';
  file[2] = 7;
  file[3] = 0xFF;
  return file;
}

class SpritesPaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This is the path where the tool looks for the palette when run in the game's folder, as all
    // the tests here do.
    game.writeFile("STATIC/QZPAL.PAL", paletteFileWithHeader(fixtures::distinctPalette()));
    gamePalette = game.readFile("STATIC/QZPAL.PAL");
  }

  // Copies byte for byte, so carriage returns and zero bytes survive and line endings can be
  // checked exactly.
  std::string text(const std::string& name) const {
    const std::vector<std::uint8_t> bytes = game.readFile(name);
    return {bytes.begin(), bytes.end()};
  }
  void writeText(const std::string& name, const std::string& text) { game.writeFile(name, {text.begin(), text.end()}); }

  GameFolder game;
  std::vector<std::uint8_t> gamePalette;
};

// Every format written and read back gives the game's palette file again,
// byte for byte: every component widened and narrowed comes back.
TEST_F(SpritesPaletteTest, EachFormatWrittenAndReadBackGivesThePaletteFileAgain) {
  // No --format is given, so the extension alone must select the format, both on writing and on
  // reading.
  for (const std::string name : {"p.gpl", "p.pal", "p.act", "p.hex", "p.png"}) {
    const SpritesRun written = runSpritesIn(game.path(), {"palette", name});
    ASSERT_EQ(written.status, 0) << name << written.errors;
    // From the second pass on back.pal already exists, which is why --force is needed.
    const SpritesRun read = runSpritesIn(game.path(), {"palette", "--into", "back.pal", "--force", name});
    ASSERT_EQ(read.status, 0) << name << read.errors;
    EXPECT_EQ(read.errors, "qzgfx-sprites: the palette of " + name + " written to back.pal\n");
    // The comparison takes in the four header bytes. A plain .act, for one, has room for the
    // colours alone, so those bytes have to come from the game's palette and not from the file
    // read.
    EXPECT_EQ(game.readFile("back.pal"), gamePalette) << name;
  }
}

TEST_F(SpritesPaletteTest, TheTextFormatsAreThoseTheEditorsWrite) {
  const auto colours = widenedPalette(fixtures::distinctPalette());
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "palette", "p.gpl"}).status, 0);
  const std::string gimp = text("p.gpl");
  char line[64];
  std::snprintf(line, sizeof line, "%3d %3d %3d\tIndex 0\n", colours[0].red, colours[0].green, colours[0].blue);
  // The three header lines take 13 + 12 + 12 = 37 characters, so position 40 lies inside the first
  // colour line and the search finds that line's end.
  EXPECT_EQ(gimp.substr(0, gimp.find('\n', 40) + 1), "GIMP Palette\nName: QZPAL\nColumns: 16\n" + std::string(line));
  EXPECT_EQ(std::count(gimp.begin(), gimp.end(), '\n'), 3 + 256);

  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "palette", "--format", "jasc", "p.txt"}).status, 0);
  const std::string jasc = text("p.txt");
  std::snprintf(line, sizeof line, "%d %d %d\r\n", colours[255].red, colours[255].green, colours[255].blue);
  // 8 + 2 + 4 + 2 = 16 characters: the first two lines with their CR LF endings.
  EXPECT_EQ(jasc.substr(0, 16), "JASC-PAL\r\n0100\r\n");
  EXPECT_EQ(jasc.substr(jasc.size() - std::string(line).size()), line);
  EXPECT_EQ(std::count(jasc.begin(), jasc.end(), '\n'), 3 + 256);
  // As many carriage returns as line feeds: three header lines and 256 colours, each ending in
  // both.
  EXPECT_EQ(std::count(jasc.begin(), jasc.end(), '\r'), 3 + 256);

  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "palette", "p.hex"}).status, 0);
  std::snprintf(line, sizeof line, "%02x%02x%02x\n", colours[1].red, colours[1].green, colours[1].blue);
  // Every line is six digits and a line feed, so colour 1 starts at character 7.
  EXPECT_EQ(text("p.hex").substr(7, 7), line);
  EXPECT_EQ(text("p.hex").size(), 7u * 256);
}

TEST_F(SpritesPaletteTest, AnActIsTheColoursAloneOrWithTheCountAndTheTransparentEntryWhereOneIsAsked) {
  const auto colours = widenedPalette(fixtures::distinctPalette());
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "palette", "plain.act"}).status, 0);
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "palette", "--transparent", "300", "wrong.act"}).status, 2);
  // 258 cut down to a byte would be 2, a valid entry, so this shows that the number is checked
  // before it is narrowed. Status 2 marks a misused command line, where 1 marks a run that failed.
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "palette", "--transparent", "258", "wrong.act"}).status, 2);
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "palette", "--transparent", "200", "clear.act"}).status, 0);
  const std::vector<std::uint8_t> plain = game.readFile("plain.act");
  ASSERT_EQ(plain.size(), 768u);
  // Entry 77 starts at byte 231, and its green is the second of its three bytes, at 232.
  EXPECT_EQ(plain[3 * 77 + 1], colours[77].green);
  const std::vector<std::uint8_t> clear = game.readFile("clear.act");
  ASSERT_EQ(clear.size(), 772u);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), clear.begin()));
  // Two 16-bit numbers, high byte first: 1, 0 is the count 256, and 0, 200 is the transparent
  // entry asked for.
  EXPECT_EQ(std::vector<std::uint8_t>(clear.begin() + 768, clear.end()), (std::vector<std::uint8_t>{1, 0, 0, 200}));
  EXPECT_FALSE(std::filesystem::exists(game.path() / "wrong.act"));

  const SpritesRun notAct = runSpritesIn(game.path(), {"palette", "--transparent", "3", "p.gpl"});
  EXPECT_EQ(notAct.status, 2);
  EXPECT_EQ(notAct.errors,
            "qzgfx-sprites: --transparent marks an entry of an .act that palette writes; it goes with no other "
            "format, and not with --into\n");
}

TEST_F(SpritesPaletteTest, AColourNoSixBitComponentGivesIsRoundedToTheNearestAndSaid) {
  // 2 and 3 widen to 8 and 12: 9 lies nearer 8, and 10 as near to either, which takes the lower.
  std::string gimp = "GIMP Palette\nName: edited\n#\n";
  // Black converts exactly, so entry 5 is the only one to be warned about. The "#" line above and
  // the name "five" after the numbers must both be accepted.
  for (int entry = 0; entry < 256; ++entry) gimp += entry == 5 ? "10 9 255 five\n" : "0 0 0\n";
  writeText("edited.gpl", gimp);
  // The output goes beside STATIC and not into it, so no file is in the way and --force is not
  // needed.
  const SpritesRun run = runSpritesIn(game.path(), {"palette", "--into", "QZPAL.PAL", "edited.gpl"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors,
            "qzgfx-sprites: warning: edited.gpl: index 5, #0a09ff, is no colour of the game's 6-bit palette; it "
            "becomes #0808ff, the nearest\n"
            "qzgfx-sprites: the palette of edited.gpl written to QZPAL.PAL (1 colour rounded)\n");
  const std::vector<std::uint8_t> written = game.readFile("QZPAL.PAL");
  ASSERT_EQ(written.size(), 772u);
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.begin() + 4),
            std::vector<std::uint8_t>(gamePalette.begin(), gamePalette.begin() + 4));
  // Entry 5 starts at 4 + 3 * 5 = 19. Its 10, 9, 255 became 2, 2, 63, which widen to the 8, 8, 255
  // of the warning's #0808ff.
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin() + 4 + 15, written.begin() + 4 + 18),
            (std::vector<std::uint8_t>{2, 2, 63}));
}

TEST_F(SpritesPaletteTest, APaletteFileIsReplacedOnlyWhenForced) {
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "palette", "p.hex"}).status, 0);
  writeText("STATIC/OTHER.PAL", "kept");
  const SpritesRun refused = runSpritesIn(game.path(), {"palette", "--into", "STATIC/OTHER.PAL", "p.hex"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors, "qzgfx-sprites: STATIC/OTHER.PAL is there already; give --force to replace it\n");
  EXPECT_EQ(text("STATIC/OTHER.PAL"), "kept");
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "palette", "--into", "STATIC/OTHER.PAL", "--force", "p.hex"}).status, 0);
  // The replaced file held just the four bytes "kept", so equality also shows that the header is
  // taken from the game's palette and not from the file overwritten.
  EXPECT_EQ(game.readFile("STATIC/OTHER.PAL"), gamePalette);
  // --force has a meaning only together with --into, so here it is a usage error.
  EXPECT_EQ(runSpritesIn(game.path(), {"palette", "--force", "p.gpl"}).status, 2);
}

// One malformed palette file: its name, whose extension selects the reader, its contents, and the
// words expected after the name in the message. Empty contents mean that the file is not created
// at all.
struct BadPalette {
  const char* name;
  std::string contents;
  std::string reason;
};

// Nothing is put between the repeats: a text line brings its own ending, and a piece without one,
// such as "abc", builds up binary contents.
std::string lines(int count, const std::string& line) {
  std::string text;
  for (int at = 0; at < count; ++at) text += line;
  return text;
}

// An indexed PNG whose palette holds so many colours, as editors write one.
std::vector<std::uint8_t> indexedPngOfColours(int colours) {
  // The writer puts out a full palette, which is then cut down by hand. The pixels use indices 0
  // to 3, so at least 4 colours must be asked for, and at most kPaletteEntries.
  std::array<RgbColour, kPaletteEntries> palette{};
  PngWriter writer(4, 1, PngPixels::Indexed, &palette);
  writer.writeRow(std::vector<std::uint8_t>{0, 1, 2, 3});
  std::vector<std::uint8_t> file = writer.finish();
  // The PLTE chunk follows the signature and the header.
  const std::size_t plte = 33;
  const std::uint32_t length = 3 * static_cast<std::uint32_t>(colours);
  // Removes the surplus colours together with the old checksum. For 17 colours the length is 51,
  // so bytes 92 up to 813 go: 717 of colours and 4 of checksum.
  file.erase(file.begin() + static_cast<std::ptrdiff_t>(plte + 8 + length),
             file.begin() + static_cast<std::ptrdiff_t>(plte + 12 + 3 * kPaletteEntries));
  // PNG stores the length with its high byte first: 51 becomes 0, 0, 0, 51.
  for (int at = 0; at < 4; ++at) file[plte + at] = static_cast<std::uint8_t>(length >> (24 - 8 * at));
  // A chunk's checksum covers its type and data but not its length field, so it starts 4 bytes in.
  // It must be worked out anew, or the file could be refused as corrupt before its colours are
  // counted.
  const auto crc = static_cast<std::uint32_t>(crc32(0, file.data() + plte + 4, 4 + length));
  const std::array<std::uint8_t, 4> crcBytes = {static_cast<std::uint8_t>(crc >> 24),
                                                static_cast<std::uint8_t>(crc >> 16),
                                                static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
  file.insert(file.begin() + static_cast<std::ptrdiff_t>(plte + 8 + length), crcBytes.begin(), crcBytes.end());
  return file;
}

// GoogleTest finds this by the argument's namespace and shows a failing case by its file name
// instead of a dump of the struct.
void PrintTo(const BadPalette& bad, std::ostream* out) { *out << bad.name; }

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class BadPaletteTest : public SpritesPaletteTest, public ::testing::WithParamInterface<BadPalette> {};

TEST_P(BadPaletteTest, IsRefusedInOneLineAndNothingIsWritten) {
  const BadPalette& bad = GetParam();
  // The missing file is the one case with no contents; writing an empty file would test something
  // else.
  if (!bad.contents.empty()) writeText(bad.name, bad.contents);
  const SpritesRun run = runSpritesIn(game.path(), {"palette", "--into", "out.pal", bad.name});
  EXPECT_EQ(run.status, 1);
  const std::string message = bad.reason == "cannot be read" ? "cannot read " + std::string(bad.name)
                                                             : std::string(bad.name) + " " + bad.reason;
  // The whole error output is compared, so an extra warning or a second line fails the test too.
  EXPECT_EQ(run.errors, "qzgfx-sprites: " + message + "\n");
  EXPECT_FALSE(std::filesystem::exists(game.path() / "out.pal"));
}

// The counts are chosen so that one thing is wrong at a time. In broken.gpl two header lines and
// ten good ones put the bad line at 13, and with it there are 256 colour lines, so the count is
// not at fault. In few.act 768 bytes of colours are followed by a count of 0x0010, 16; its string
// is given a length of 4 because it starts with a zero byte.
INSTANTIATE_TEST_SUITE_P(
    Palettes, BadPaletteTest,
    ::testing::Values(
        BadPalette{"short.gpl", "GIMP Palette\nName: x\n" + lines(255, "1 2 3\n"),
                   "holds 255 colours; the game's palette has 256"},
        BadPalette{"long.hex", lines(257, "a0b0c0\r\n"), "holds 257 colours; the game's palette has 256"},
        BadPalette{"broken.gpl",
                   "GIMP Palette\nColumns: 16\n" + lines(10, "1 2 3 x\n") + "1 2\n" + lines(245, "1 2 3\n"),
                   "line 13, \"1 2\", is not a colour: three whole numbers from 0 to 255 (red, green, blue)"},
        BadPalette{"bright.gpl", "GIMP Palette\n1 2 300\n",
                   "line 2, \"1 2 300\", is not a colour: three whole numbers from 0 to 255 (red, green, blue)"},
        BadPalette{"other.gpl", "JASC-PAL\n0100\n256\n",
                   "is not a GIMP palette: its first line is not \"GIMP Palette\""},
        BadPalette{"counted.pal", "JASC-PAL\r\n0100\r\n256\r\n" + lines(200, "1 2 3\r\n"),
                   "says it holds 256 colours but lists 200"},
        BadPalette{"named.pal", "JASC-PAL\r\n0100\r\n1\r\n1 2 3 red\r\n",
                   "line 4, \"1 2 3 red\", is not a colour: three whole numbers from 0 to 255 (red, green, blue)"},
        BadPalette{"cut.act", lines(100, "abc"), "is not an Adobe colour table: it is 300 bytes long, not 768 or 772"},
        BadPalette{"few.act", lines(256, "abc") + std::string("\x00\x10\xff\xff", 4),
                   "holds 16 colours; the game's palette has 256"},
        BadPalette{"odd.hex", "a0b0c0\nnot-it\n", "line 2, \"not-it\", is not a colour: six hexadecimal digits"},
        BadPalette{"missing.gpl", "", "cannot be read"}));

TEST_F(SpritesPaletteTest, PngsOfAnotherPaletteSizeOrNoSwatchAreRefused) {
  game.writeFile("few.png", indexedPngOfColours(17));
  PngWriter writer(3, 2, PngPixels::Rgb);
  // Three pixels of three bytes each; the picture is valid, but has neither a palette nor a
  // swatch's size.
  writer.writeRow(std::vector<std::uint8_t>(9, 200));
  writer.writeRow(std::vector<std::uint8_t>(9, 100));
  game.writeFile("colours.png", writer.finish());
  for (const auto& [name, reason] :
       {std::pair{"few.png", "is an indexed PNG whose palette holds 17 colours; the game's palette has 256"},
        std::pair{"colours.png",
                  "is a PNG of colours, not a swatch (512x512 pixels) nor an indexed picture, whose palette would be "
                  "read"}}) {
    const SpritesRun run = runSpritesIn(game.path(), {"palette", "--into", "out.pal", name});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "qzgfx-sprites: " + std::string(name) + " " + reason + "\n");
  }
  // A swatch an editor painted over a cell's lower part.
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "palette", "swatch.png"}).status, 0);
  std::string problem;
  PngImage swatch = *readPng(game.readFile("swatch.png"), problem);
  PngWriter painted(swatch.width, swatch.height, PngPixels::Rgba);
  for (int y = 0; y < swatch.height; ++y) {
    // Cells are 32 pixels square, 16 to a row, so row 3, column 5 is cell 53. The pixel is 9
    // across and 20 down in it, below the label, and flipping the lowest bit of its red makes the
    // smallest difference there can be.
    if (y == 3 * 32 + 20) swatch.pixels[4 * (y * swatch.width + 5 * 32 + 9)] ^= 1;
    painted.writeRow({swatch.pixels.data() + 4 * y * swatch.width, 4 * static_cast<std::size_t>(swatch.width)});
  }
  game.writeFile("painted.png", painted.finish());
  const SpritesRun run = runSpritesIn(game.path(), {"palette", "--into", "out.pal", "painted.png"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors,
            "qzgfx-sprites: painted.png is a swatch whose cell 53 holds more than one colour below its label\n");
  EXPECT_FALSE(std::filesystem::exists(game.path() / "out.pal"));
}

// Narrowing has to undo widening exactly, or the round trips through 8-bit formats above would not
// give the palette file back.
TEST(NarrowComponentTest, EverySixBitComponentComesBackAndOtherValuesGoToTheNearest) {
  for (int component = 0; component < 64; ++component)
    EXPECT_EQ(narrowComponent(widenComponent(static_cast<std::uint8_t>(component))), component);
  for (int value = 0; value < 256; ++value) {
    // For example 10 narrows to 2, which widens to 8: a distance of 2, the furthest allowed.
    const int shown = widenComponent(narrowComponent(static_cast<std::uint8_t>(value)));
    // Widened components lie 4 or 5 apart: no value is further than 2 from one.
    EXPECT_LE(std::abs(shown - value), 2) << value;
  }
}

}  // namespace
}  // namespace qzgfx

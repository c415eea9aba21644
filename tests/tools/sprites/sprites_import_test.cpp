/*
 * Tests the import half of the sprites tool from end to end. A fixture fills a game folder with a
 * palette and an archive and exports it, which gives sprites/QZSHAPES.json and the PNGs it names;
 * a test then edits the manifest, the pictures or both and runs the import in that folder. The
 * result is judged by exit status, by the text of the messages and by decoding rebuilt.FLX. The
 * PNG makers take the place of an image editor. Failure cases and new picture sizes are tables run
 * through parameterised tests.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>

#include "common/utf8_paths.h"
#include "image/png_files.h"
#include "odd_archive.h"
#include "sprites_fixture.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::decodeArchive;
using fixtures::distinctPalette;
using fixtures::GameFolder;
using fixtures::joinedName;
using fixtures::runSpritesIn;
using fixtures::SpritesRun;

// Frame 0 of entry 1 of the odd archive: a 20x12 picture with gaps.
constexpr const char* kFirstPicture = "sprites/QZSHAPES/0001_00.png";
// What an import says of a picture that it cannot read, whatever the reason,
// so that a manifest tells nobody which files a folder holds.
constexpr const char* kCannotRead =
    "as a PNG picture: it is not there, not a file that may be read, larger than a frame's picture can be, or not a "
    "PNG\n";

// The file is named twice: as the manifest gives it, then joined to the manifest's folder with the
// system's separator. The result ends in the newline of kCannotRead, so comparing with it also
// proves that nothing follows on that line.
std::string cannotRead(const std::string& file) {
  return "sprites/QZSHAPES.json: entry 1, frame 0 (" + file + "): cannot read " +
         fixtures::joinedName({"sprites", file}) + " " + kCannotRead;
}

// indices holds width * height palette entries, row after row, and row y is the slice that starts
// at y * width. It has to be that long, as the rows are taken from it unchecked. Where transparent
// is given, pixels of that entry become gaps.
std::vector<std::uint8_t> indexedPng(int width, int height, const std::vector<std::uint8_t>& indices,
                                     const Palette& palette, std::optional<int> transparent = std::nullopt) {
  const auto colours = widenedPalette(palette);
  PngWriter writer(width, height, PngPixels::Indexed, &colours, transparent);
  for (int y = 0; y < height; ++y) writer.writeRow({indices.data() + y * width, static_cast<std::size_t>(width)});
  return writer.finish();
}

// Four bytes a pixel, so row y starts at 4 * y * width. No index goes into such a file: an import
// of it has nothing but colours to go by.
std::vector<std::uint8_t> rgbaPng(int width, int height, const std::vector<std::uint8_t>& rgba) {
  PngWriter writer(width, height, PngPixels::Rgba);
  for (int y = 0; y < height; ++y) writer.writeRow({rgba.data() + 4 * y * width, 4 * static_cast<std::size_t>(width)});
  return writer.finish();
}

// parse throws on a missing or malformed manifest, so call this while the manifest is still whole.
nlohmann::json readManifest(const GameFolder& game) {
  std::ifstream in(game.path() / "sprites/QZSHAPES.json");
  return nlohmann::json::parse(in);
}

std::string colourName(const Palette& palette, int entry) {
  const auto colours = widenedPalette(palette);
  // Eight characters: the hash, six digits and the closing zero.
  char name[8];
  std::snprintf(name, sizeof name, "#%02x%02x%02x", colours[entry].red, colours[entry].green, colours[entry].blue);
  return name;
}

// The manifest as plain text, for changes that a parsed one cannot hold: nlohmann::json keeps one
// value for a key, so a key given twice has to be written into the text.
std::string readManifestText(const GameFolder& game) {
  const std::vector<std::uint8_t> bytes = game.readFile("sprites/QZSHAPES.json");
  return {bytes.begin(), bytes.end()};
}

// nlohmann::json sorts the keys of an object, so a manifest that went through here may list them
// in another order than the export did. Tests that use it rely on the import finding keys by name.
void writeManifest(GameFolder& game, const nlohmann::json& manifest) {
  const std::string text = manifest.dump(2);
  game.writeFile("sprites/QZSHAPES.json", {text.begin(), text.end()});
}

// The manifest with one more frame in entry 1, after its five.
void addFrame(GameFolder& game, const nlohmann::json& frame) {
  nlohmann::json changed = readManifest(game);
  // The list starts with frames 0 to 4, so the new one is frame 5 in the messages that the tests
  // expect.
  changed["entries"][0]["frames"].push_back(frame);
  writeManifest(game, changed);
}

// entries[0] is the first entry listed, which is entry 1 of the archive and not entry 0. The field
// is added if the frame lacks it, and the frame's other fields stay.
void changeFirstFrame(GameFolder& game, const std::string& field, const nlohmann::json& value) {
  nlohmann::json changed = readManifest(game);
  changed["entries"][0]["frames"][0][field] = value;
  writeManifest(game, changed);
}

// GoogleTest makes a new object for each test, so a test starts from its own freshly exported
// folder and may damage it at will. Derived fixtures reuse this set-up and add a parameter.
class SpritesImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.writePalette(distinctPalette());
    game.writeArchive("QZSHAPES.FLX", fixtures::oddEntries());
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to edit a
    // manifest that was never exported.
    ASSERT_EQ(runSpritesIn(game.path(), {"-q", "export", "--archive", "shapes"}).status, 0);
  }

  // The paths are relative to the game folder, where runSpritesIn runs the tool. --quiet leaves
  // the warnings in errors and drops the summary, so that tests can compare errors as a whole.
  SpritesRun import(const std::string& output = "rebuilt.FLX") {
    return runSpritesIn(game.path(), {"--quiet", "import", "sprites/QZSHAPES.json", output});
  }

  // The first picture as the export wrote it, and in RGBA.
  FrameImage firstPicture() const { return *fixtures::oddShapes()[0][0].picture; }

  GameFolder game;
};

TEST_F(SpritesImportTest, APictureSavedAsColoursComesBackAsTheSameIndices) {
  // The PNG has no indices, so the import must find the entry for each colour. That gives back the
  // same indices as long as the palette holds the picture's colours once each. The two archives
  // are compared decoded, not byte by byte.
  const FrameImage picture = firstPicture();
  game.writeFile(kFirstPicture, rgbaPng(picture.width, picture.height, fixtures::rgbaOf(picture, distinctPalette())));
  ASSERT_EQ(import().status, 0);
  EXPECT_TRUE(decodeArchive(game.path() / "rebuilt.FLX") == decodeArchive(game.path() / "STATIC/QZSHAPES.FLX"));
}

TEST_F(SpritesImportTest, AnEditedPictureAndANewFrameAreStoredWithTheManifestsOffsets) {
  FrameImage edited = firstPicture();
  edited.at(0, 0) = 201;
  edited.at(5, 5) = FrameImage::kTransparent;
  std::vector<std::uint8_t> indices;
  // Entry 7 marks the gaps in the PNG. A drawn pixel of colour 7 would turn into a gap as well, so
  // this needs a picture that does not use it.
  for (const int pixel : edited.pixels) indices.push_back(pixel == FrameImage::kTransparent ? 7 : pixel);
  game.writeFile(kFirstPicture, indexedPng(edited.width, edited.height, indices, distinctPalette(), 7));
  // Two rows, 1 2 3 and 4 5 6, so the last pixel drawn is (2, 1) with colour 6. The frame added
  // for it leaves yOffset out, which must come back as 0.
  game.writeFile("sprites/new.png", indexedPng(3, 2, {1, 2, 3, 4, 5, 6}, distinctPalette()));
  addFrame(game, {{"file", "new.png"}, {"xOffset", -4}});

  ASSERT_EQ(import().status, 0);
  // Named, because frames, first and added refer into it; references into a temporary would dangle
  // at once.
  const fixtures::DecodedArchive rebuilt = decodeArchive(game.path() / "rebuilt.FLX");
  const std::vector<fixtures::DecodedFrame>& frames = *rebuilt.at(1);
  ASSERT_EQ(frames.size(), 6u);
  const fixtures::DecodedFrame& first = frames[0];
  EXPECT_EQ(first.xOffset, -7);
  EXPECT_EQ(first.yOffset, -300);
  // The drawn pixels come in row order, so the one painted at (0, 0) is in front.
  EXPECT_EQ(first.drawn.front(), (fixtures::DrawnPixel{0, 0, 201}));
  EXPECT_TRUE(std::none_of(first.drawn.begin(), first.drawn.end(),
                           [](const fixtures::DrawnPixel& pixel) { return pixel.x == 5 && pixel.y == 5; }));
  const fixtures::DecodedFrame& added = frames[5];
  EXPECT_EQ(added.compression, 1);  // RLE unless the manifest says otherwise
  EXPECT_EQ(added.width, 3);
  EXPECT_EQ(added.height, 2);
  EXPECT_EQ(added.xOffset, -4);
  EXPECT_EQ(added.yOffset, 0);
  EXPECT_EQ(added.drawn.size(), 6u);
  EXPECT_EQ(added.drawn.back(), (fixtures::DrawnPixel{2, 1, 6}));
}

TEST_F(SpritesImportTest, PixelsBelowTheRowsTheViewerDrawsAreStoredWithAWarning) {
  // 201 rows are numbered 0 to 200, one more than the viewer draws, so row 200 alone is past the
  // limit. That earns a warning and not an error: the status stays 0.
  game.writeFile("sprites/tall.png", indexedPng(1, 201, std::vector<std::uint8_t>(201, 9), distinctPalette()));
  addFrame(game, {{"file", "tall.png"}});
  const SpritesRun run = import();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(
      run.errors,
      "qzgfx-sprites: warning: sprites/QZSHAPES.json: entry 1, frame 5 (tall.png): the rows from 200 on are stored, "
      "but the viewer draws only the first 200\n");
}

// An edit that changes the palette's order (as ImageMagick's PNG8: does)
// keeps the colours, and the colours say which entries they are.
TEST_F(SpritesImportTest, AnIndexedPictureWithItsPaletteReorderedComesBackByItsColours) {
  const FrameImage picture = firstPicture();
  Palette reversed{};
  const Palette original = distinctPalette();
  // A palette is a flat run of bytes, three to an entry, so an entry moves as a block of three:
  // entry 0 goes to byte 765.
  for (int entry = 0; entry < kPaletteEntries; ++entry)
    std::copy_n(original.begin() + 3 * entry, 3, reversed.begin() + 3 * (kPaletteEntries - 1 - entry));
  std::vector<std::uint8_t> indices;
  // Entry e of the game palette sits at 255 - e in the reversed one, so pixel 20 is written as
  // index 235 and still shows colour 20. An import that took the indices as they are would store
  // 235.
  for (const int pixel : picture.pixels) indices.push_back(pixel == FrameImage::kTransparent ? 0 : 255 - pixel);
  // Entry 0 of the reversed palette is game entry 255, which the picture does not use.
  game.writeFile(kFirstPicture, indexedPng(picture.width, picture.height, indices, reversed, 0));
  const SpritesRun run = import();
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_TRUE(decodeArchive(game.path() / "rebuilt.FLX") == decodeArchive(game.path() / "STATIC/QZSHAPES.FLX"));
}

// An exported frame carries its number and both offsets; a frame added by
// hand may leave the offsets out.
TEST_F(SpritesImportTest, AnOffsetDroppedFromAnExportedFrameIsWarnedOfAndTakenAsZero) {
  nlohmann::json changed = readManifest(game);
  changed["entries"][0]["frames"][0].erase("xOffset");
  // This added frame has neither a number nor offsets and names a picture already in use. The
  // exact comparison below leaves no room for a warning about it.
  changed["entries"][0]["frames"].push_back({{"file", "QZSHAPES/0001_00.png"}});
  writeManifest(game, changed);
  const SpritesRun run = import();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors,
            "qzgfx-sprites: warning: sprites/QZSHAPES.json: entry 1, frame 0: no \"xOffset\"; it is taken as 0\n");
  EXPECT_EQ(decodeArchive(game.path() / "rebuilt.FLX").at(1)->at(0).xOffset, 0);
}

// Frames listed without a picture may claim any size: they cost what their
// rows cost, and only the rows the viewer reads are stored where more do
// not fit.
TEST_F(SpritesImportTest, FramesWithoutAPictureOfTheLargestSizeAreStoredAsTheViewerReadsThem) {
  nlohmann::json changed = readManifest(game);
  // The ten frames become 5 to 14, and xOffset makes them differ. With a null file there is no PNG
  // to measure, so the size is the one the manifest claims.
  for (int frame = 0; frame < 10; ++frame)
    changed["entries"][0]["frames"].push_back(
        {{"file", nullptr}, {"width", 32767}, {"height", 32767}, {"xOffset", frame}, {"yOffset", 2}});
  writeManifest(game, changed);
  const SpritesRun run = import();
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("entry 1, frame 14: of its 32767 rows only the first 200, which the viewer draws, are "
                            "stored: a frame's 64 KiB cannot hold an offset for every row\n"),
            std::string::npos)
      << run.errors;
  // One line for each added frame, and none besides.
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 10);
  const std::vector<fixtures::DecodedFrame> frames = *decodeArchive(game.path() / "rebuilt.FLX").at(1);
  ASSERT_EQ(frames.size(), 15u);
  // The claimed size comes back in full, though the rows past the first 200 were not stored.
  EXPECT_EQ(frames[14].width, 32767);
  EXPECT_EQ(frames[14].height, 32767);
  EXPECT_TRUE(frames[14].drawn.empty());
}

// Apart from SpritesImportTest, because it needs a palette that holds colours twice and an archive
// to go with it. The archive is picked from the damaged ones by name; a name that matched nothing
// would leave the file unwritten, so keep it in step with damagedArchives.
class SpritesImportPaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.writePalette(fixtures::repeatingPalette());
    for (fixtures::DamagedArchive& damaged : fixtures::damagedArchives())
      if (damaged.name == "AllColoursUnderARepeatingPalette") game.writeFile("STATIC/QZSHAPES.FLX", damaged.bytes);
    ASSERT_EQ(runSpritesIn(game.path(), {"-q", "export", "--archive", "shapes"}).status, 0);
  }

  GameFolder game;
};

// The indices come back from the picture's own chunk until an editor drops
// it with a change; then each colour that the palette holds twice takes its
// lowest entry, and import says which colours it had to choose for.
TEST_F(SpritesImportPaletteTest, AnEditedPictureOfColoursHeldTwiceTakesTheLowestEntryAndSaysSo) {
  const std::filesystem::path picture = game.path() / "sprites/QZSHAPES/0000_00.png";
  const auto rgba = fixtures::readRgbaPicture(picture);
  ASSERT_TRUE(rgba);
  EXPECT_FALSE(rgba->indexed);
  // The same pixels written anew: the colours stay but the chunk with the indices is gone, so the
  // import has to choose an entry for each colour.
  game.writeFile("sprites/QZSHAPES/0000_00.png", rgbaPng(rgba->width, rgba->height, rgba->pixels));
  const SpritesRun run = runSpritesIn(game.path(), {"-q", "import", "sprites/QZSHAPES.json", "rebuilt.FLX"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string where = "qzgfx-sprites: warning: sprites/QZSHAPES.json: entry 0, frame 0 (QZSHAPES/0000_00.png): ";
  const auto colours = widenedPalette(fixtures::repeatingPalette());
  char black[8];
  std::snprintf(black, sizeof black, "#%02x%02x%02x", colours[0].red, colours[0].green, colours[0].blue);
  EXPECT_NE(run.errors.find(where + "the colour " + black + " is palette entries 0 and 200; its pixels take entry 0\n"),
            std::string::npos)
      << run.errors;
  // Entries 200 to 255 repeat entries 0 to 55, which makes 256 - 200 = 56 colours to choose for,
  // one line each.
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 56);
  const fixtures::DecodedArchive rebuilt = decodeArchive(game.path() / "rebuilt.FLX");
  const std::vector<fixtures::DrawnPixel>& drawn = rebuilt.at(0)->at(0).drawn;
  // All 256 pixels are still drawn, and those that had an entry from 200 up now have its lower
  // twin, such as 0 for 200.
  EXPECT_EQ(drawn.size(), 256u);
  EXPECT_TRUE(
      std::none_of(drawn.begin(), drawn.end(), [](const fixtures::DrawnPixel& pixel) { return pixel.colour >= 200; }));
}

// One way to spoil an exported folder. damage runs after the export and before the import, and
// message is a piece of the error then expected. name becomes the end of the test's name, so it
// must be unique in the table and made of letters, digits or underscores.
struct ImportFailure {
  const char* name;
  std::function<void(GameFolder&)> damage;
  std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ImportFailure. Without it a failing case would be shown as raw bytes.
void PrintTo(const ImportFailure& failure, std::ostream* out) { *out << failure.name; }

class SpritesImportFailureTest : public SpritesImportTest, public ::testing::WithParamInterface<ImportFailure> {};

TEST_P(SpritesImportFailureTest, SaysWhyAndWritesNoArchive) {
  GetParam().damage(game);
  const SpritesRun run = import();
  EXPECT_EQ(run.status, 1);
  // Searched for rather than compared whole, since several cases leave out the start of the line.
  EXPECT_NE(run.errors.find(GetParam().message), std::string::npos) << run.errors;
  EXPECT_FALSE(std::filesystem::exists(game.path() / "rebuilt.FLX"));
  // A failure may leave neither the archive nor a file of that name with .part added.
  EXPECT_FALSE(std::filesystem::exists(game.path() / "rebuilt.FLX.part"));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SpritesImportFailureTest,
    ::testing::Values(
        ImportFailure{"PngWiderThanAFrameCanBe",
                      [](GameFolder& game) {
                        // One more than 32767, the widest a frame can be. A single row keeps the
                        // pixel count small, so it is the side that is refused.
                        game.writeFile(kFirstPicture,
                                       indexedPng(32768, 1, std::vector<std::uint8_t>(32768, 20), distinctPalette()));
                      },
                      "sprites/QZSHAPES.json: entry 1, frame 0 (QZSHAPES/0001_00.png): the PNG is 32768x1, larger "
                      "than a frame's 32767x32767"},
        ImportFailure{"PngOfAnotherSizeThanAPictureThatIsNotTheFramesRectangle",
                      [](GameFolder& game) {
                        nlohmann::json changed = readManifest(game);
                        changed["entries"][0]["frames"][0]["pictureWidth"] = 20;
                        changed["entries"][0]["frames"][0]["pictureHeight"] = 12;
                        // With pictureLeft at -1 the 20x12 picture no longer matches the frame's
                        // rectangle. A PNG of another size is then an error, whereas for a plain
                        // frame it resizes the frame with a warning, as SpritesImportNewSizeTest
                        // shows.
                        changed["entries"][0]["frames"][0]["pictureLeft"] = -1;
                        writeManifest(game, changed);
                        game.writeFile(kFirstPicture, indexedPng(3, 1, {20, 21, 22}, distinctPalette()));
                      },
                      "sprites/QZSHAPES.json: entry 1, frame 0 (QZSHAPES/0001_00.png): the PNG is 3x1 but the manifest "
                      "says 20x12"},
        ImportFailure{"PaletteColourNotInTheGamePalette",
                      [](GameFolder& game) {
                        Palette other = distinctPalette();
                        // 63 - c differs from c for any whole number, so the red of entry 40 is
                        // sure to change. The PNG's index is still 40: the error proves that the
                        // colour decides and not the index.
                        other[3 * 40] = 63 - other[3 * 40];
                        game.writeFile(kFirstPicture, indexedPng(20, 12, std::vector<std::uint8_t>(240, 40), other));
                      },
                      "(QZSHAPES/0001_00.png): the colour #5d0020 at (0, 0) is not in the game palette"},
        ImportFailure{"ColourNotInThePalette",
                      [](GameFolder& game) {
                        std::vector<std::uint8_t> rgba(4 * 240, 0);
                        // Pixel 21 of a picture 20 wide is (1, 1), as 21 = 1 * 20 + 1, and its
                        // four bytes start at 84. The others stay zero, that is wholly
                        // transparent, so no other pixel can draw a complaint.
                        rgba[4 * 21] = 1;
                        rgba[4 * 21 + 1] = 2;
                        rgba[4 * 21 + 2] = 3;
                        rgba[4 * 21 + 3] = 255;
                        game.writeFile(kFirstPicture, rgbaPng(20, 12, rgba));
                      },
                      "the colour #010203 at (1, 1) is not in the game palette; give --nearest to take the nearest "
                      "palette colour for it"},
        ImportFailure{"PartlyTransparentPixel",
                      [](GameFolder& game) {
                        std::vector<std::uint8_t> rgba(4 * 240, 0);
                        // Byte 3 is the alpha of pixel (0, 0). 128 is neither a gap (0) nor a
                        // drawn pixel (255), and a frame of palette entries has nothing in
                        // between.
                        rgba[3] = 128;
                        game.writeFile(kFirstPicture, rgbaPng(20, 12, rgba));
                      },
                      "the pixel at (0, 0) is partly transparent"},
        ImportFailure{"PictureLargerThanAnyFrame",
                      [](GameFolder& game) {
                        // Both sides lie well below 32767, so this meets the limit on the number
                        // of pixels and not the one on a side.
                        game.writeFile(
                            "sprites/huge.png",
                            indexedPng(4097, 4097, std::vector<std::uint8_t>(4097 * 4097), distinctPalette()));
                        addFrame(game, {{"file", "huge.png"}});
                      },
                      "(huge.png): the picture has more pixels than any frame can hold"},
        ImportFailure{"MissingPicture", [](GameFolder& game) { std::filesystem::remove(game.path() / kFirstPicture); },
                      cannotRead("QZSHAPES/0001_00.png")},
        ImportFailure{"NotAPng",
                      [](GameFolder& game) {
                        // The file is there and can be read, yet the message is the same as for a
                        // missing one.
                        game.writeFile(kFirstPicture, {'G', 'I', 'F'});
                      },
                      cannotRead("QZSHAPES/0001_00.png")},
        // The manifest's folder holds what an import reads unless told otherwise.
        ImportFailure{"PictureNamedByAnAbsolutePath",
                      [](GameFolder& game) { changeFirstFrame(game, "file", utf8Name(game.path() / kFirstPicture)); },
                      "0001_00.png): the picture lies outside the manifest's folder; give --pictures-anywhere to read "
                      "it\n"},
        ImportFailure{"PictureAboveTheManifestsFolder",
                      [](GameFolder& game) {
                        std::filesystem::copy_file(game.path() / kFirstPicture, game.path() / "above.png");
                        // The path starts inside the folder and climbs out:
                        // sprites/QZSHAPES/../../above.png is above.png in the game folder. The
                        // file does exist there, so it is refused for its place and not for being
                        // absent.
                        changeFirstFrame(game, "file", "QZSHAPES/../../above.png");
                      },
                      "(QZSHAPES/../../above.png): the picture lies outside the manifest's folder; give "
                      "--pictures-anywhere to read it\n"},

        ImportFailure{"PngCutShort",
                      [](GameFolder& game) {
                        std::vector<std::uint8_t> png = fixtures::fileBytes(game.path() / kFirstPicture);
                        // Half of the file still begins like a PNG. The expected text stops at the
                        // colon, so the reason given after it is left open.
                        png.resize(png.size() / 2);
                        game.writeFile(kFirstPicture, png);
                      },
                      "(QZSHAPES/0001_00.png): "},
        ImportFailure{"MalformedJson",
                      [](GameFolder& game) {
                        const std::string text = "{\n  \"entryCount\": 7,\n  \"entries\": [,]\n}\n";
                        game.writeFile("sprites/QZSHAPES.json", {text.begin(), text.end()});
                      },
                      "sprites/QZSHAPES.json: parse error at line 3, column"},
        ImportFailure{"ManifestIsAFolder",
                      [](GameFolder& game) {
                        // The file has to go first: create_directory cannot make a folder where a
                        // file has the name.
                        std::filesystem::remove(game.path() / "sprites/QZSHAPES.json");
                        std::filesystem::create_directory(game.path() / "sprites/QZSHAPES.json");
                      },
                      "qzgfx-sprites: cannot read sprites/QZSHAPES.json: it is a folder\n"},
        ImportFailure{"PictureIsTheManifestsFolder", [](GameFolder& game) { changeFirstFrame(game, "file", "."); },
                      cannotRead(".")},
        ImportFailure{"PictureIsThePictureFolder", [](GameFolder& game) { changeFirstFrame(game, "file", "QZSHAPES"); },
                      cannotRead("QZSHAPES")},
        ImportFailure{"MissingManifest",
                      [](GameFolder& game) { std::filesystem::remove(game.path() / "sprites/QZSHAPES.json"); },
                      "cannot read sprites/QZSHAPES.json"},
        ImportFailure{"OffsetThatIsNotANumber", [](GameFolder& game) { changeFirstFrame(game, "xOffset", "left"); },
                      "sprites/QZSHAPES.json: entry 1, frame 0: \"xOffset\" must be a whole number from -32768 to "
                      "32767"},
        ImportFailure{"UnknownCompression", [](GameFolder& game) { changeFirstFrame(game, "compression", "LZW"); },
                      "entry 1, frame 0: \"compression\" must be \"Normal\" or \"RLE\""},
        // A key given twice would leave it to the reader which one counts.
        ImportFailure{"KeyOfAnEntryGivenTwice",
                      [](GameFolder& game) {
                        std::string text = readManifestText(game);
                        // 11 is the length of the text searched for, so one pair becomes two. If
                        // the export spaced its output differently, find would give npos and
                        // replace would throw, rather than let the case run on an unchanged
                        // manifest.
                        text.replace(text.find("\"entry\": 1,"), 11, "\"entry\": 1, \"entry\": 2,");
                        game.writeFile("sprites/QZSHAPES.json", {text.begin(), text.end()});
                      },
                      "sprites/QZSHAPES.json: \"entry\" is given twice in one object; each key may be given once\n"},
        ImportFailure{"KeyOfAFrameGivenTwice",
                      [](GameFolder& game) {
                        std::string text = readManifestText(game);
                        // The 9 characters of the key give way to a whole extra pair and the key
                        // again, so the old value stays with the second one.
                        text.replace(text.find("\"xOffset\""), 9, "\"xOffset\": 99, \"xOffset\"");
                        game.writeFile("sprites/QZSHAPES.json", {text.begin(), text.end()});
                      },
                      "\"xOffset\" is given twice in one object"},
        ImportFailure{"KeyOfTheManifestGivenTwice",
                      [](GameFolder& game) {
                        std::string text = readManifestText(game);
                        // The same with the 12 characters of "entryCount", this time at the top
                        // level of the manifest.
                        text.replace(text.find("\"entryCount\""), 12, "\"entryCount\": 9, \"entryCount\"");
                        game.writeFile("sprites/QZSHAPES.json", {text.begin(), text.end()});
                      },
                      "\"entryCount\" is given twice in one object"},
        ImportFailure{"EntryPastTheEntryCount",
                      [](GameFolder& game) {
                        nlohmann::json changed = readManifest(game);
                        // A count of 3 covers entries 0 to 2. Entry 1 still fits, so entry 5 is
                        // the one reported.
                        changed["entryCount"] = 3;
                        writeManifest(game, changed);
                      },
                      "\"entryCount\" is 3 but entry 5 is listed"},
        ImportFailure{"FrameTooLargeToStore",
                      [](GameFolder& game) {
                        // Rows that all differ, so that none can share another's bytes.
                        std::vector<std::uint8_t> noise(330 * 200);
                        // The standard defines this generator exactly, so the fixed seed gives the
                        // same picture on each run and system.
                        std::minstd_rand random(5);
                        for (std::uint8_t& pixel : noise) pixel = static_cast<std::uint8_t>(random() % 7);
                        game.writeFile("sprites/big.png", indexedPng(330, 200, noise, distinctPalette()));
                        // At a byte each, 330 * 200 pixels take 66000 bytes, above 65535 by
                        // themselves; the other 1218 of the 67218 go on the rest of the frame's
                        // data. With just 200 rows there are none past the viewer's limit to leave
                        // out.
                        addFrame(game, {{"file", "big.png"}, {"compression", "Normal"}});
                      },
                      "entry 1, frame 5 (big.png): the frame needs 67218 bytes, more than the 65535 a frame can hold"}),
    [](const ::testing::TestParamInfo<ImportFailure>& info) { return info.param.name; });

// A link of the manifest's folder that leads out of it, where the system
// makes links, is a picture that cannot be read.
bool linkLeadingOut(GameFolder& game, const std::string& picture) {
  // The name must be free before a link can take it, so the picture moves first.
  std::filesystem::rename(game.path() / picture, game.path() / "outside.png");
  std::error_code error;
  // The target counts from the folder that holds the link, so two steps up from sprites/QZSHAPES
  // reach the game folder; picture has to lie two folders deep. The form with an error_code
  // reports a refusal instead of throwing.
  std::filesystem::create_symlink("../../outside.png", game.path() / picture, error);
  if (!error) return true;
  // Puts the picture back, so that a false result leaves the folder as it was.
  std::filesystem::rename(game.path() / "outside.png", game.path() / picture);
  return false;
}

TEST_F(SpritesImportTest, APictureThroughALinkThatLeadsOutOfTheManifestsFolderCannotBeRead) {
  if (!linkLeadingOut(game, kFirstPicture)) GTEST_SKIP() << "no symbolic links here";
  const SpritesRun run = import();
  EXPECT_EQ(run.status, 1);
  // Compared whole: the message is that of a missing picture and says nothing of the link.
  EXPECT_EQ(run.errors, "qzgfx-sprites: " + cannotRead("QZSHAPES/0001_00.png"));
  EXPECT_FALSE(std::filesystem::exists(game.path() / "rebuilt.FLX"));
}

// Pictures outside the manifest's folder, named as such or through a link,
// are read where the user says they may be.
TEST_F(SpritesImportTest, PicturesOutsideTheManifestsFolderAreReadWhereTheyMayLieAnywhere) {
  nlohmann::json changed = readManifest(game);
  std::filesystem::copy_file(game.path() / "sprites/QZSHAPES/0001_01.png", game.path() / "above.png");
  // Frame 0 is named by its full path, frame 1 by a path that climbs out, and frame 2 is reached
  // through a link. Behind them are the exported pictures, so a run that reads them must give the
  // original archive again.
  changed["entries"][0]["frames"][0]["file"] = utf8Name(game.path() / kFirstPicture);
  changed["entries"][0]["frames"][1]["file"] = "../above.png";
  writeManifest(game, changed);
  // The result does not matter here: without links the picture is back in its place, and the other
  // two frames still test the option.
  linkLeadingOut(game, "sprites/QZSHAPES/0001_02.png");
  // The same manifest is refused without the option, so the success below is due to it.
  EXPECT_EQ(import().status, 1);
  const SpritesRun run =
      runSpritesIn(game.path(), {"-q", "import", "--pictures-anywhere", "sprites/QZSHAPES.json", "rebuilt.FLX"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(decodeArchive(game.path() / "rebuilt.FLX") == decodeArchive(game.path() / "STATIC/QZSHAPES.FLX"));
}

// One picture named by many frames, at other offsets: it is read once, and
// what is said of it (a colour that the palette holds twice) is said once.
TEST_F(SpritesImportTest, APictureNamedByManyFramesIsReadOnce) {
  const FrameImage picture = firstPicture();
  const int colour = *std::find_if(picture.pixels.begin(), picture.pixels.end(),
                                   [](int pixel) { return pixel != FrameImage::kTransparent; });
  // The colour has to lie below 250, so that 250 is the later of its two entries and the original
  // one is taken.
  ASSERT_LT(colour, 250);
  Palette twice = distinctPalette();
  // Entry 250 loses its own colour to the copy. The PNG is painted from the palette before this
  // change, so a picture that used 250 would show a colour that the manifest's palette no longer
  // has.
  std::copy_n(twice.begin() + 3 * colour, 3, twice.begin() + 3 * 250);
  std::string hex;
  for (const std::uint8_t component : twice) {
    // Two digits a component, the high half first, so that 0x2f gives 2f.
    hex += "0123456789abcdef"[component >> 4];
    hex += "0123456789abcdef"[component & 0xF];
  }
  nlohmann::json changed = readManifest(game);
  // The import goes by this palette and not by the one in the game folder, which still has its own
  // colour at 250.
  changed["palette"] = hex;
  // Entry 1 alone, its first frame and the copies.
  nlohmann::json entry = changed["entries"][0];
  // json::array makes this a list of one for certain; plain braces round a single value may be
  // taken as the value itself.
  entry["frames"] = nlohmann::json::array({entry["frames"][0]});
  for (int copy = 0; copy < 40; ++copy) {
    nlohmann::json frame = entry["frames"][0];
    frame["xOffset"] = 100 + copy;
    entry["frames"].push_back(frame);
  }
  changed["entries"] = nlohmann::json::array({entry});
  writeManifest(game, changed);
  // RGBA carries no indices, which forces the choice between the two entries.
  game.writeFile(kFirstPicture, rgbaPng(picture.width, picture.height, fixtures::rgbaOf(picture, distinctPalette())));

  const SpritesRun run = import();
  ASSERT_EQ(run.status, 0) << run.errors;
  // Equality allows for a single warning, under the first frame that names the picture, and not 41
  // of them.
  EXPECT_EQ(run.errors,
            "qzgfx-sprites: warning: sprites/QZSHAPES.json: entry 1, frame 0 (QZSHAPES/0001_00.png): the "
            "colour " +
                colourName(twice, colour) + " is palette entries " + std::to_string(colour) +
                " and 250; its pixels take entry " + std::to_string(colour) + "\n");
  const std::vector<fixtures::DecodedFrame> frames = *decodeArchive(game.path() / "rebuilt.FLX").at(1);
  ASSERT_EQ(frames.size(), 41u);
  for (int copy = 0; copy < 40; ++copy) {
    EXPECT_EQ(frames[1 + copy].xOffset, 100 + copy);
    // Drawn pixels are counted from the frame's corner, so they agree whatever the offsets are.
    EXPECT_EQ(frames[1 + copy].drawn, frames[0].drawn);
  }
}

// A size for the PNG that replaces a 20x12 picture. name ends the test's name.
struct NewSize {
  const char* name;
  int width;
  int height;
};

class SpritesImportNewSizeTest : public SpritesImportTest, public ::testing::WithParamInterface<NewSize> {};

TEST_P(SpritesImportNewSizeTest, APictureOfAnotherSizeGivesTheFrameItsSizeAndKeepsItsOffsetsFromItsCorner) {
  const NewSize& size = GetParam();
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(size.width) * size.height, 30);
  // The far corner alone differs, so a picture with its sides swapped or its rows cut would not
  // pass. For 21x11 it is pixel 230, that is (20, 10).
  indices.back() = 31;
  game.writeFile(kFirstPicture, indexedPng(size.width, size.height, indices, distinctPalette()));
  const SpritesRun run = import();
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string side = std::to_string(size.width) + "x" + std::to_string(size.height);
  EXPECT_EQ(run.errors,
            "qzgfx-sprites: warning: sprites/QZSHAPES.json: entry 1, frame 0 (QZSHAPES/0001_00.png): the "
            "PNG is " +
                side + " where the manifest says 20x12; the frame becomes " + side +
                ", its offsets (-7, -300) kept from its top-left corner\n");
  const fixtures::DecodedArchive rebuilt = decodeArchive(game.path() / "rebuilt.FLX");
  const fixtures::DecodedFrame& frame = (*rebuilt.at(1))[0];
  EXPECT_EQ(frame.width, size.width);
  EXPECT_EQ(frame.height, size.height);
  EXPECT_EQ(frame.xOffset, -7);
  EXPECT_EQ(frame.yOffset, -300);
  // The new picture has no gaps, so the count must match exactly: 231 pixels for 21x11, with
  // nothing left of the old 240.
  ASSERT_EQ(frame.drawn.size(), indices.size());
  EXPECT_EQ(frame.drawn.back(), (fixtures::DrawnPixel{size.width - 1, size.height - 1, 31}));
  // The other frames stay as they were.
  const fixtures::DecodedArchive original = decodeArchive(game.path() / "STATIC/QZSHAPES.FLX");
  for (std::size_t other = 1; other < original.at(1)->size(); ++other)
    EXPECT_TRUE((*original.at(1))[other] == (*rebuilt.at(1))[other]) << other;
}

// Larger and Smaller change both sides the same way; 21x11 grows by one in width and shrinks by
// one in height.
INSTANTIATE_TEST_SUITE_P(Sizes, SpritesImportNewSizeTest,
                         ::testing::Values(NewSize{"Larger", 60, 110}, NewSize{"Smaller", 3, 1},
                                           NewSize{"WiderAndLower", 21, 11}),
                         [](const ::testing::TestParamInfo<NewSize>& info) { return info.param.name; });

TEST_F(SpritesImportTest, NearestGivesAColourThePaletteLacksTheNearestPaletteColourAndSaysHowFarItMoved) {
  const FrameImage picture = firstPicture();
  std::vector<std::uint8_t> rgba = fixtures::rgbaOf(picture, distinctPalette());
  const auto colours = widenedPalette(distinctPalette());
  // Two pixels one step from colour 40, one three steps from colour 41.
  const auto paint = [&rgba](std::size_t pixel, RgbColour colour) {
    rgba[4 * pixel] = colour.red;
    rgba[4 * pixel + 1] = colour.green;
    rgba[4 * pixel + 2] = colour.blue;
    rgba[4 * pixel + 3] = 255;
  };
  RgbColour near40 = colours[40];
  // Flipping the lowest bit moves red by exactly 1 and cannot leave the range 0 to 255.
  near40.red = static_cast<std::uint8_t>(near40.red ^ 1);
  RgbColour near41 = colours[41];
  // Moves blue by 3 toward the middle, so the byte cannot wrap: 255 becomes 252 and 0 becomes 3.
  // With red and green unchanged the distance is 3.0, the largest in this picture.
  near41.blue = static_cast<std::uint8_t>(near41.blue > 128 ? near41.blue - 3 : near41.blue + 3);
  // The picture is 20 wide, so pixels 0 to 2 are (0, 0) to (2, 0). The first two share a colour,
  // which makes 3 pixels of 2 colours. No other palette entry may lie closer to them than 40 and
  // 41.
  paint(0, near40);
  paint(1, near40);
  paint(2, near41);
  game.writeFile(kFirstPicture, rgbaPng(picture.width, picture.height, rgba));

  // Without --nearest the same picture is refused.
  EXPECT_EQ(import().status, 1);
  // Run without --quiet, because the closing summary is checked as well as the warning.
  const SpritesRun run = runSpritesIn(game.path(), {"import", "--nearest", "sprites/QZSHAPES.json", "rebuilt.FLX"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("qzgfx-sprites: warning: sprites/QZSHAPES.json: entry 1, frame 0 (QZSHAPES/0001_00.png): "
                            "3 pixels of 2 colours not in the palette took the nearest palette colour, by at most "
                            "3.0 (the distance in red, green and blue, 0 to 255 each)\n"),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("; 3 pixels of 1 frame took the nearest palette colour, by at most 3.0\n"),
            std::string::npos)
      << run.errors;
  const fixtures::DecodedArchive rebuilt = decodeArchive(game.path() / "rebuilt.FLX");
  const fixtures::DecodedFrame& frame = (*rebuilt.at(1))[0];
  const auto colourAt = [&frame](int x, int y) {
    for (const fixtures::DrawnPixel& pixel : frame.drawn)
      if (pixel.x == x && pixel.y == y) return pixel.colour;
    // -1 is no palette entry, so a gap at one of these places fails the comparison.
    return -1;
  };
  EXPECT_EQ(colourAt(0, 0), 40);
  EXPECT_EQ(colourAt(1, 0), 40);
  EXPECT_EQ(colourAt(2, 0), 41);
}

TEST_F(SpritesImportTest, AnArchiveThatCannotBeWrittenLeavesNoFile) {
  // The manifest and the pictures are as exported, so the output path is what fails. Its folder
  // does not exist, and the import must not make it.
  const SpritesRun run = import("nowhere/rebuilt.FLX");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "qzgfx-sprites: cannot write nowhere/rebuilt.FLX\n");
  EXPECT_FALSE(std::filesystem::exists(game.path() / "nowhere"));
}

}  // namespace
}  // namespace qzgfx

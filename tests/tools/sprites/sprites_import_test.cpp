#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "image/png_files.h"
#include "odd_archive.h"
#include "sprites_fixture.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::decodeArchive;
using fixtures::distinctPalette;
using fixtures::GameFolder;
using fixtures::runSpritesIn;
using fixtures::SpritesRun;

// Frame 0 of entry 1 of the odd archive: a 20x12 picture with gaps.
constexpr const char* kFirstPicture = "sprites/QZSHAPES/0001_00.png";

std::vector<std::uint8_t> indexedPng(int width, int height, const std::vector<std::uint8_t>& indices,
                                     const Palette& palette, std::optional<int> transparent = std::nullopt) {
  const auto colours = widenedPalette(palette);
  PngWriter writer(width, height, PngPixels::Indexed, &colours, transparent);
  for (int y = 0; y < height; ++y) writer.writeRow({indices.data() + y * width, static_cast<std::size_t>(width)});
  return writer.finish();
}

std::vector<std::uint8_t> rgbaPng(int width, int height, const std::vector<std::uint8_t>& rgba) {
  PngWriter writer(width, height, PngPixels::Rgba);
  for (int y = 0; y < height; ++y) writer.writeRow({rgba.data() + 4 * y * width, 4 * static_cast<std::size_t>(width)});
  return writer.finish();
}

nlohmann::json readManifest(const GameFolder& game) {
  std::ifstream in(game.path() / "sprites/QZSHAPES.json");
  return nlohmann::json::parse(in);
}

void writeManifest(GameFolder& game, const nlohmann::json& manifest) {
  const std::string text = manifest.dump(2);
  game.writeFile("sprites/QZSHAPES.json", {text.begin(), text.end()});
}

// The manifest with one more frame in entry 1, after its five.
void addFrame(GameFolder& game, const nlohmann::json& frame) {
  nlohmann::json changed = readManifest(game);
  changed["entries"][0]["frames"].push_back(frame);
  writeManifest(game, changed);
}

void changeFirstFrame(GameFolder& game, const std::string& field, const nlohmann::json& value) {
  nlohmann::json changed = readManifest(game);
  changed["entries"][0]["frames"][0][field] = value;
  writeManifest(game, changed);
}

class SpritesImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.writePalette(distinctPalette());
    game.writeArchive("QZSHAPES.FLX", fixtures::oddEntries());
    ASSERT_EQ(runSpritesIn(game.path(), {"-q", "export", "--archive", "shapes"}).status, 0);
  }

  SpritesRun import(const std::string& output = "rebuilt.FLX") {
    return runSpritesIn(game.path(), {"--quiet", "import", "sprites/QZSHAPES.json", output});
  }

  // The first picture as the export wrote it, and in RGBA.
  FrameImage firstPicture() const { return *fixtures::oddShapes()[0][0].picture; }

  GameFolder game;
};

TEST_F(SpritesImportTest, APictureSavedAsColoursComesBackAsTheSameIndices) {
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
  for (const int pixel : edited.pixels) indices.push_back(pixel == FrameImage::kTransparent ? 7 : pixel);
  game.writeFile(kFirstPicture, indexedPng(edited.width, edited.height, indices, distinctPalette(), 7));
  game.writeFile("sprites/new.png", indexedPng(3, 2, {1, 2, 3, 4, 5, 6}, distinctPalette()));
  addFrame(game, {{"file", "new.png"}, {"xOffset", -4}});

  ASSERT_EQ(import().status, 0);
  const fixtures::DecodedArchive rebuilt = decodeArchive(game.path() / "rebuilt.FLX");
  const std::vector<fixtures::DecodedFrame>& frames = *rebuilt.at(1);
  ASSERT_EQ(frames.size(), 6u);
  const fixtures::DecodedFrame& first = frames[0];
  EXPECT_EQ(first.xOffset, -7);
  EXPECT_EQ(first.yOffset, -300);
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
  game.writeFile("sprites/tall.png", indexedPng(1, 201, std::vector<std::uint8_t>(201, 9), distinctPalette()));
  addFrame(game, {{"file", "tall.png"}});
  const SpritesRun run = import();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(
      run.errors,
      "qzgfx-sprites: warning: sprites/QZSHAPES.json: entry 1, frame 5 (tall.png): the rows from 200 on are stored, "
      "but the viewer draws only the first 200\n");
}

struct ImportFailure {
  const char* name;
  std::function<void(GameFolder&)> damage;
  const char* message;
};

void PrintTo(const ImportFailure& failure, std::ostream* out) { *out << failure.name; }

class SpritesImportFailureTest : public SpritesImportTest, public ::testing::WithParamInterface<ImportFailure> {};

TEST_P(SpritesImportFailureTest, SaysWhyAndWritesNoArchive) {
  GetParam().damage(game);
  const SpritesRun run = import();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find(GetParam().message), std::string::npos) << run.errors;
  EXPECT_FALSE(std::filesystem::exists(game.path() / "rebuilt.FLX"));
  EXPECT_FALSE(std::filesystem::exists(game.path() / "rebuilt.FLX.part"));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SpritesImportFailureTest,
    ::testing::Values(
        ImportFailure{"PngOfAnotherSize",
                      [](GameFolder& game) {
                        game.writeFile(kFirstPicture, indexedPng(3, 1, {20, 21, 22}, distinctPalette()));
                      },
                      "sprites/QZSHAPES.json: entry 1, frame 0 (QZSHAPES/0001_00.png): the PNG is 3x1 but the manifest "
                      "says 20x12"},
        ImportFailure{"PaletteThatDoesNotFit",
                      [](GameFolder& game) {
                        Palette other = distinctPalette();
                        other[3 * 40] = 63 - other[3 * 40];
                        game.writeFile(kFirstPicture, indexedPng(20, 12, std::vector<std::uint8_t>(240, 40), other));
                      },
                      "the PNG's palette does not fit the game palette: index 40 is"},
        ImportFailure{"ColourNotInThePalette",
                      [](GameFolder& game) {
                        std::vector<std::uint8_t> rgba(4 * 240, 0);
                        rgba[4 * 21] = 1;
                        rgba[4 * 21 + 1] = 2;
                        rgba[4 * 21 + 2] = 3;
                        rgba[4 * 21 + 3] = 255;
                        game.writeFile(kFirstPicture, rgbaPng(20, 12, rgba));
                      },
                      "the colour #010203 at (1, 1) is not in the game palette"},
        ImportFailure{"PartlyTransparentPixel",
                      [](GameFolder& game) {
                        std::vector<std::uint8_t> rgba(4 * 240, 0);
                        rgba[3] = 128;
                        game.writeFile(kFirstPicture, rgbaPng(20, 12, rgba));
                      },
                      "the pixel at (0, 0) is partly transparent"},
        ImportFailure{"PictureLargerThanAnyFrame",
                      [](GameFolder& game) {
                        game.writeFile(
                            "sprites/huge.png",
                            indexedPng(4097, 4097, std::vector<std::uint8_t>(4097 * 4097), distinctPalette()));
                        addFrame(game, {{"file", "huge.png"}});
                      },
                      "(huge.png): the picture has more pixels than any frame can hold"},
        ImportFailure{"MissingPicture", [](GameFolder& game) { std::filesystem::remove(game.path() / kFirstPicture); },
                      "(QZSHAPES/0001_00.png): cannot read sprites/QZSHAPES/0001_00.png"},
        ImportFailure{"NotAPng",
                      [](GameFolder& game) {
                        game.writeFile(kFirstPicture, {'G', 'I', 'F'});
                      },
                      "(QZSHAPES/0001_00.png): not a PNG file"},
        ImportFailure{"PngCutShort",
                      [](GameFolder& game) {
                        std::vector<std::uint8_t> png = fixtures::fileBytes(game.path() / kFirstPicture);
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
        ImportFailure{"MissingManifest",
                      [](GameFolder& game) { std::filesystem::remove(game.path() / "sprites/QZSHAPES.json"); },
                      "cannot read sprites/QZSHAPES.json"},
        ImportFailure{"OffsetThatIsNotANumber", [](GameFolder& game) { changeFirstFrame(game, "xOffset", "left"); },
                      "sprites/QZSHAPES.json: entry 1, frame 0: \"xOffset\" must be a whole number from -32768 to "
                      "32767"},
        ImportFailure{"UnknownCompression", [](GameFolder& game) { changeFirstFrame(game, "compression", "LZW"); },
                      "entry 1, frame 0: \"compression\" must be \"Normal\" or \"RLE\""},
        ImportFailure{"EntryPastTheEntryCount",
                      [](GameFolder& game) {
                        nlohmann::json changed = readManifest(game);
                        changed["entryCount"] = 3;
                        writeManifest(game, changed);
                      },
                      "\"entryCount\" is 3 but entry 5 is listed"},
        ImportFailure{"FrameTooLargeToStore",
                      [](GameFolder& game) {
                        std::vector<std::uint8_t> noise(330 * 200);
                        for (std::size_t at = 0; at < noise.size(); ++at) noise[at] = static_cast<std::uint8_t>(at % 7);
                        game.writeFile("sprites/big.png", indexedPng(330, 200, noise, distinctPalette()));
                        addFrame(game, {{"file", "big.png"}, {"compression", "Normal"}});
                      },
                      "entry 1, frame 5: the frame needs 67218 bytes, more than the 65535 a frame can hold"}),
    [](const ::testing::TestParamInfo<ImportFailure>& info) { return info.param.name; });

TEST_F(SpritesImportTest, AnArchiveThatCannotBeWrittenLeavesNoFile) {
  const SpritesRun run = import("nowhere/rebuilt.FLX");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "qzgfx-sprites: cannot write nowhere/rebuilt.FLX\n");
  EXPECT_FALSE(std::filesystem::exists(game.path() / "nowhere"));
}

}  // namespace
}  // namespace qzgfx

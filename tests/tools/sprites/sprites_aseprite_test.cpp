/*
 * Exports a small archive with Aseprite files, edits one of them as an editor might, imports it
 * again and compares the resulting archive. The fixture does the export once per test and keeps
 * the file's bytes; edit() writes a changed copy over the exported file, and import() then reads
 * it through the manifest. Harmless edits must give the same bytes as an import of the PNGs, real
 * edits must change only the frame they touch, and files that cannot be read must be refused with
 * an exact message and no output. The last test covers an entry whose colours leave no index free
 * for gaps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/utf8_paths.h"
#include "image/aseprite_file.h"
#include "sprites_fixture.h"
#include "support/export_support.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::decodeArchive;
using fixtures::fileBytes;
using fixtures::GameFolder;
using fixtures::runSpritesIn;
using fixtures::SpritesRun;

// Relative to the game folder. The export writes this file and edit() overwrites it, so the
// manifest needs no change for an edited file to be imported.
constexpr const char* kFile = "sp/QZSHAPES/0000.aseprite";
// The start of each refusal that concerns entry 0's file; the tests add the reason and a line end.
constexpr const char* kWhere = "qzgfx-sprites: sp/QZSHAPES.json: entry 0 (QZSHAPES/0000.aseprite): ";

// Entry 0: a 10x20 frame at the origin's corner, a 20x10 frame standing
// further left and lower, and the first frame again, sharing its record;
// entry 1 shares entry 0's shape. Exported with its Aseprite files.
class SpritesAsepriteTest : public ::testing::Test {
 protected:
  // A fatal assertion in here makes GoogleTest skip the test body, so no test runs on a failed
  // export.
  void SetUp() override {
    game.writePalette(fixtures::distinctPalette());
    ArchiveBuilder archive(2);
    ShapeRecordBuilder walking(3);
    walking.addFrame(frameRecord(fixtures::patternFrame(10, 20, 0, 0)));
    EncodedFrame lower = fixtures::solidFrame(20, 10, 40, Compression::Rle);
    // The origin lies at canvas column 15 and row 0: the first frame covers columns 0 to 9 from it
    // and this one -15 to 4, which makes the canvas 25x20 with this frame at (0, 5).
    lower.xOffset = 15;
    lower.yOffset = -5;
    walking.addFrame(frameRecord(lower));
    // Shares the record of frame 0 instead of storing a second one, which the export turns into a
    // linked cel.
    walking.repeatFrame(0);
    archive.addShape(0, walking.bytes());
    archive.shareShape(1, 0);
    game.writeFile("STATIC/QZSHAPES.FLX", archive.take());
    const SpritesRun exported =
        runSpritesIn(game.path(), {"-q", "export", "--archive", "shapes", "--with-aseprite", "sp"});
    ASSERT_EQ(exported.status, 0) << exported.errors;
    ASSERT_EQ(exported.errors, "");
    exportedFile = fileBytes(game.path() / kFile);
  }

  // A function that returns a value cannot use ASSERT_TRUE, so a file that does not read is
  // recorded as a failure and an empty sprite is returned.
  AsepriteSprite exportedSprite() const {
    std::string problem;
    const auto sprite = readAseprite(exportedFile, problem);
    EXPECT_TRUE(sprite) << problem;
    return sprite.value_or(AsepriteSprite{});
  }
  // An edit of the file as exported.
  void edit(const std::function<void(AsepriteSprite&)>& change) {
    // Starts from the bytes kept by SetUp() and not from the file on disk, so edits made one after
    // another in a test do not add up.
    AsepriteSprite sprite = exportedSprite();
    change(sprite);
    game.writeFile(kFile, writeAseprite(sprite));
  }
  // Writes out.flx in the game folder on success. The status is left to the caller, since many
  // tests expect a refusal.
  SpritesRun import(const std::string& manifest = "sp/QZSHAPES.json") const {
    return runSpritesIn(game.path(), {"-q", "import", manifest, "out.flx"});
  }
  // The archive that the export's PNGs give, the Aseprite files left out of the manifest.
  std::vector<std::uint8_t> pngImport() {
    nlohmann::json manifest = nlohmann::json::parse(fileBytes(game.path() / "sp/QZSHAPES.json"));
    // Erasing a key that is not there does nothing, which suits entry 1, as it names no file of
    // its own.
    for (nlohmann::json& entry : manifest["entries"]) entry.erase("aseprite");
    const std::string text = manifest.dump();
    // Stored beside the original manifest so that the picture names, which are relative to its
    // folder, still lead to the PNGs.
    game.writeFile("sp/plain.json", {text.begin(), text.end()});
    EXPECT_EQ(runSpritesIn(game.path(), {"-q", "import", "sp/plain.json", "plain.flx"}).status, 0);
    return game.readFile("plain.flx");
  }

  GameFolder game;
  std::vector<std::uint8_t> exportedFile;
};

TEST_F(SpritesAsepriteTest, TheExportNamesEachEntrysFileAndItsImportIsThatOfThePngs) {
  const nlohmann::json manifest = nlohmann::json::parse(fileBytes(game.path() / "sp/QZSHAPES.json"));
  EXPECT_EQ(manifest["entries"][0]["aseprite"], "QZSHAPES/0000.aseprite");
  EXPECT_FALSE(manifest["entries"][1].contains("aseprite"));
  const SpritesRun run = import();
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  // Both imports must agree byte for byte, whereas the comparison with the game's own archive is
  // of decoded frames.
  EXPECT_EQ(game.readFile("out.flx"), pngImport());
  EXPECT_EQ(decodeArchive(game.path() / "out.flx"), decodeArchive(game.path() / "STATIC/QZSHAPES.FLX"));

  const AsepriteSprite sprite = exportedSprite();
  EXPECT_EQ(sprite.depth, AsepriteDepth::Indexed);
  ASSERT_EQ(sprite.frames.size(), 3u);
  // The third frame shares the first's record: its cel is a link.
  ASSERT_EQ(sprite.frames[2].cels.size(), 1u);
  EXPECT_EQ(sprite.frames[2].cels[0].linkedFrame, 0);

  // Entry 1 shares entry 0's shape, and so its file.
  const SpritesRun written = runSpritesIn(game.path(), {"aseprite", "out"});
  ASSERT_EQ(written.status, 0) << written.errors;
  EXPECT_EQ(written.errors, "qzgfx-sprites: " + fixtures::joinedName({"STATIC", "QZSHAPES.FLX"}) +
                                ": 1 Aseprite file written to " + fixtures::joinedName({"out", "QZSHAPES"}) +
                                " (1 more entry shares the shape, and so the file, of one)\n");
}

TEST_F(SpritesAsepriteTest, AFrameMovedOnTheCanvasKeepsTheOrigin) {
  edit([](AsepriteSprite& sprite) {
    // An offset is the origin's place minus the frame's corner, so it moves against the cel: 3 to
    // the right turns xOffset 15 into 12, and 2 up turns yOffset -5 into -3. The cel still fits
    // the canvas, ending at column 22 of 25.
    sprite.frames[1].cels[0].x += 3;
    sprite.frames[1].cels[0].y -= 2;
  });
  ASSERT_EQ(import().status, 0);
  const auto moved = decodeArchive(game.path() / "out.flx");
  const auto original = decodeArchive(game.path() / "STATIC/QZSHAPES.FLX");
  ASSERT_TRUE(moved[0] && original[0]);
  EXPECT_EQ((*moved[0])[1].xOffset, 15 - 3);
  EXPECT_EQ((*moved[0])[1].yOffset, -5 + 2);
  EXPECT_EQ((*moved[0])[1].drawn, (*original[0])[1].drawn);
  EXPECT_EQ((*moved[0])[0], (*original[0])[0]);
}

TEST_F(SpritesAsepriteTest, EditsAnEditorMakesReadAsItShowsThem) {
  // The expected bytes come from the PNGs, which no edit below touches, so one import serves for
  // all of them.
  const std::vector<std::uint8_t> unedited = pngImport();
  struct Edit {
    const char* what;
    std::function<void(AsepriteSprite&)> change;
  };
  const std::vector<Edit> sameArchive = {
      {"a larger canvas, the cels and the origin moved with it",
       [](AsepriteSprite& sprite) {
         sprite.width += 10;
         sprite.height += 6;
         for (AsepriteFrame& frame : sprite.frames)
           for (AsepriteCel& cel : frame.cels) {
             cel.x += 10;
             cel.y += 6;
           }
         // The slice's pivot marks the origin. Moved by the same 10 and 6 as the cels, it leaves
         // each frame's distance from it, and so its offsets, unchanged.
         sprite.slices[0].keys[0].x += 10;
         sprite.slices[0].keys[0].y += 6;
       }},
      {"the palette reordered, and the pixels with it",
       [](AsepriteSprite& sprite) {
         // Colour i moves to 255 - i, and the transparent index and the pixels follow: a pixel of
         // 30 becomes 225 and still shows the same colour. The import gives the old bytes only if
         // it matches colours to the game palette and does not keep the file's indexes.
         std::reverse(sprite.palette.begin(), sprite.palette.end());
         sprite.transparentIndex = 255 - sprite.transparentIndex;
         for (AsepriteFrame& frame : sprite.frames)
           for (AsepriteCel& cel : frame.cels)
             for (std::uint8_t& pixel : cel.pixels) pixel = static_cast<std::uint8_t>(255 - pixel);
       }},
      {"the pixels as colours",
       [](AsepriteSprite& sprite) {
         for (AsepriteFrame& frame : sprite.frames)
           for (AsepriteCel& cel : frame.cels) {
             // Each index becomes four bytes, so the 10x20 cel grows from 200 bytes to 800.
             std::vector<std::uint8_t> rgba;
             for (const std::uint8_t index : cel.pixels) {
               const AsepriteColour& colour = sprite.palette[index];
               // The transparent index has a palette colour too, so it must be tested for;
               // otherwise the gaps would turn into opaque pixels.
               if (index == sprite.transparentIndex) {
                 rgba.insert(rgba.end(), {0, 0, 0, 0});
               } else {
                 rgba.insert(rgba.end(), {colour.red, colour.green, colour.blue, 255});
               }
             }
             cel.pixels = std::move(rgba);
           }
         sprite.depth = AsepriteDepth::Rgba;
       }},
      {"a hidden layer, and a group holding the layer",
       [](AsepriteSprite& sprite) {
         AsepriteLayer group;
         group.name = "group";
         group.kind = AsepriteLayerKind::Group;
         AsepriteLayer hidden;
         hidden.name = "sketch";
         hidden.visible = false;
         // A visible layer in a mode other than normal is refused, so this also shows that hidden
         // layers are passed over before their blending is checked.
         hidden.blendMode = 3;
         sprite.layers[0].childLevel = 1;
         // Layers are numbered by position: the group in front moves the drawn layer from 0 to 1
         // and the hidden one becomes 2. The cels are renumbered to match before the sketch is
         // added, or the sketch would land on the drawn layer as well.
         sprite.layers.insert(sprite.layers.begin(), group);
         sprite.layers.push_back(hidden);
         for (AsepriteFrame& frame : sprite.frames)
           for (AsepriteCel& cel : frame.cels) cel.layer = 1;
         AsepriteCel sketch;
         sketch.layer = 2;
         sketch.width = 2;
         sketch.height = 2;
         sketch.pixels = {7, 7, 7, 7};
         sprite.frames[0].cels.push_back(sketch);
       }},
  };
  for (const Edit& change : sameArchive) {
    edit(change.change);
    const SpritesRun run = import();
    ASSERT_EQ(run.status, 0) << change.what << ": " << run.errors;
    EXPECT_EQ(run.errors, "") << change.what;
    EXPECT_EQ(game.readFile("out.flx"), unedited) << change.what;
  }

  // A second layer painted over the first and left of it: the frame shows
  // the paint, and grows to hold it, its origin where it was.
  edit([](AsepriteSprite& sprite) {
    AsepriteLayer paint;
    paint.name = "paint";
    sprite.layers.push_back(paint);
    // A reference into the vector that the push_back below may reallocate, so it must not be used
    // after that call.
    const AsepriteCel& first = sprite.frames[0].cels[0];
    AsepriteCel over;
    over.layer = 1;
    // The cel starts at canvas column 13, two left of the frame's 15. Its three painted pixels
    // cover columns 13 to 15 and its fourth is a gap that lets the frame show through. The frame
    // therefore grows from 10 to 12 columns, its xOffset goes from 0 to 2, and the paint lies at
    // its columns 0 to 2.
    over.x = first.x - 2;
    over.y = first.y;
    over.width = 4;
    over.height = 1;
    over.pixels = {50, 50, 50, static_cast<std::uint8_t>(sprite.transparentIndex)};
    sprite.frames[0].cels.push_back(over);
  });
  const SpritesRun run = import();
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto painted = decodeArchive(game.path() / "out.flx");
  ASSERT_TRUE(painted[0]);
  const fixtures::DecodedFrame& frame = (*painted[0])[0];
  EXPECT_EQ(frame.width, 12);
  EXPECT_EQ(frame.height, 20);
  EXPECT_EQ(frame.xOffset, 2);
  for (int x = 0; x < 3; ++x)
    EXPECT_NE(std::find(frame.drawn.begin(), frame.drawn.end(), fixtures::DrawnPixel{x, 0, 50}), frame.drawn.end());
  // The frame that shares its record was not painted: it keeps a record of its own.
  EXPECT_EQ((*painted[0])[2], (*decodeArchive(game.path() / "STATIC/QZSHAPES.FLX")[0])[2]);
}

// One edit that the import must refuse, with the reason expected after kWhere.
struct BadFile {
  const char* name;
  std::function<void(AsepriteSprite&)> change;
  std::string reason;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadFile's namespace; a
// failure then shows the case's name instead of raw bytes.
void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class BadAsepriteTest : public SpritesAsepriteTest, public ::testing::WithParamInterface<BadFile> {};

// The whole of standard error is compared, so a second message or a warning fails the test too.
TEST_P(BadAsepriteTest, IsRefusedWithItsReasonAndNothingIsWritten) {
  edit(GetParam().change);
  const SpritesRun run = import();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, kWhere + GetParam().reason + "\n");
  EXPECT_FALSE(std::filesystem::exists(game.path() / "out.flx"));
}

// Each case makes one change to an otherwise good file, so the reason can come only from that
// change. The cel outside the canvas starts at 25 - 4 = 21 and is 10 wide, so it would reach
// column 30. Emptying frame 0 is reported for frame 2, whose link then leads nowhere.
INSTANTIATE_TEST_SUITE_P(
    Files, BadAsepriteTest,
    ::testing::Values(
        BadFile{"CelOutsideTheCanvas", [](AsepriteSprite& sprite) { sprite.frames[0].cels[0].x = sprite.width - 4; },
                "frame 0: the cel at (21, 0) of 10x20 reaches outside the canvas of 25x20"},
        BadFile{"ForeignPalette",
                [](AsepriteSprite& sprite) {
                  // Recolours the palette entry that the cel's first pixel uses, which is why the
                  // message names (0, 0).
                  sprite.palette[sprite.frames[0].cels[0].pixels[0]] = {1, 2, 3, 255};
                },
                "frame 0: the colour #010203 at (0, 0) is not in the game palette"},
        BadFile{"BlendedLayer", [](AsepriteSprite& sprite) { sprite.layers[0].blendMode = 1; },
                "the layer \"frames\" is blended in another mode than normal; only layers of normal blending and "
                "full opacity are read"},
        BadFile{"SeeThroughLayer", [](AsepriteSprite& sprite) { sprite.layers[0].opacity = 128; },
                "the layer \"frames\" is blended see-through; only layers of normal blending and full opacity are "
                "read"},
        BadFile{"SeeThroughCel", [](AsepriteSprite& sprite) { sprite.frames[1].cels[0].opacity = 100; },
                "frame 1: a cel is see-through; only cels of full opacity are read"},
        BadFile{"TilemapLayer", [](AsepriteSprite& sprite) { sprite.layers[0].kind = AsepriteLayerKind::Tilemap; },
                "the layer \"frames\" is a tilemap, which is not read"},
        BadFile{"ZIndex", [](AsepriteSprite& sprite) { sprite.frames[0].cels[0].zIndex = 1; },
                "frame 0: a cel stands in another order than its layer's (a z-index), which is not read"},
        BadFile{"NoOrigin", [](AsepriteSprite& sprite) { sprite.slices.clear(); },
                "frame 0: no slice with a pivot marks the origin (the export gives it one, named \"origin\")"},
        BadFile{"LinkToNothing", [](AsepriteSprite& sprite) { sprite.frames[0].cels.clear(); },
                "frame 2: a cel is linked to frame 0, which has no cel of its own on that layer"}));

TEST_F(SpritesAsepriteTest, FilesThatAreNotAsepritesOrAreDamagedOrMissingAreRefused) {
  const std::vector<std::uint8_t> file = fileBytes(game.path() / kFile);
  // Cutting the last 10 bytes damages the last of the three frames, hence frame 2 in the reason.
  // Empty bytes stand for a file that is not there.
  const std::vector<std::pair<std::vector<std::uint8_t>, std::string>> files = {
      {{'h', 'e', 'l', 'l', 'o'}, "is not an Aseprite file"},
      {std::vector<std::uint8_t>(file.begin(), file.end() - 10), "is damaged in frame 2"},
      {{},
       // The manifest's folder joined by the system, the name as the manifest gives it.
       "cannot read " + utf8Name(std::filesystem::path("sp") / "QZSHAPES/0000.aseprite") +
           " as an Aseprite file: it is not there, not a file that may be read, larger than a frame's picture can "
           "be, or not an Aseprite file"}};
  for (const auto& [bytes, reason] : files) {
    // Removed first in each round, so the round with no bytes really finds the file missing and
    // not the one before it.
    std::filesystem::remove(game.path() / kFile);
    if (!bytes.empty()) game.writeFile(kFile, bytes);
    const SpritesRun run = import();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, kWhere + reason + "\n");
    EXPECT_FALSE(std::filesystem::exists(game.path() / "out.flx"));
  }
}

// An Aseprite file is found as a picture is: one named outside the
// manifest's folder is read only where the user says it may lie anywhere.
TEST_F(SpritesAsepriteTest, AFileOutsideTheManifestsFolderIsReadOnlyWhereFilesMayLieAnywhere) {
  game.writeFile("elsewhere.aseprite", exportedFile);
  nlohmann::json manifest = nlohmann::json::parse(fileBytes(game.path() / "sp/QZSHAPES.json"));
  // One name climbs out of the manifest's folder with "..", the other is absolute; both lead to
  // the same file.
  const std::vector<std::string> names = {"../elsewhere.aseprite", utf8Name(game.path() / "elsewhere.aseprite")};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    manifest["entries"][0]["aseprite"] = name;
    const std::string text = manifest.dump();
    game.writeFile("sp/QZSHAPES.json", {text.begin(), text.end()});
    const SpritesRun refused = import();
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.errors, "qzgfx-sprites: sp/QZSHAPES.json: entry 0 (" + name +
                                  "): the file lies outside the manifest's folder; give --pictures-anywhere to read "
                                  "it\n");
    EXPECT_FALSE(std::filesystem::exists(game.path() / "out.flx"));
    const SpritesRun anywhere =
        runSpritesIn(game.path(), {"-q", "import", "--pictures-anywhere", "sp/QZSHAPES.json", "out.flx"});
    EXPECT_EQ(anywhere.status, 0) << anywhere.errors;
    // pngImport() reads the manifest just rewritten, but erases the changed name, so its result
    // stays that of the PNGs.
    EXPECT_EQ(game.readFile("out.flx"), pngImport());
    // Without this the next name's check that a refused import writes nothing would find this
    // round's archive.
    std::filesystem::remove(game.path() / "out.flx");
  }
}

// An entry that uses every index leaves none for the gaps: its file is in
// RGBA, said on standard error, and comes back as its PNGs do.
TEST(SpritesAsepriteEveryColourTest, AnEntryOfAll256ColoursIsWrittenInRgbaWithAWarning) {
  GameFolder game;
  game.writePalette(fixtures::distinctPalette());
  // The 256 indexes fill the first 16 rows and row 16 stays empty, so the entry has gaps as well
  // as every colour. An indexed file must give up one index for transparency, and here none is
  // free.
  FrameImage image(16, 17);
  for (int index = 0; index < 256; ++index) image.at(index % 16, index / 16) = index;
  game.writeFile(
      "STATIC/QZSHAPES.FLX",
      buildArchive({EncodedShape{{encodeFrame(image, Compression::Rle, 8, 16), fixtures::solidFrame(3, 3, 9)}}}).bytes);
  const SpritesRun run = runSpritesIn(game.path(), {"export", "--archive", "shapes", "--with-aseprite", "sp"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("qzgfx-sprites: warning: " + fixtures::joinedName({"STATIC", "QZSHAPES.FLX"}) +
                            " entry 0: uses all 256 colours, leaving none "
                            "to stand for its gaps: written in RGBA"),
            std::string::npos)
      << run.errors;
  std::string problem;
  const auto sprite = readAseprite(fileBytes(game.path() / kFile), problem);
  ASSERT_TRUE(sprite) << problem;
  EXPECT_EQ(sprite->depth, AsepriteDepth::Rgba);

  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "import", "sp/QZSHAPES.json", "out.flx"}).status, 0);
  // Equal decoded frames show that the gaps came back as gaps and index 255, at (15, 15), as a
  // colour.
  EXPECT_EQ(decodeArchive(game.path() / "out.flx"), decodeArchive(game.path() / "STATIC/QZSHAPES.FLX"));
}

}  // namespace
}  // namespace qzgfx

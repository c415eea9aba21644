/*
 * Compares pairs of archives or whole game folders with the diff command and checks its text, its
 * JSON report, its pictures and its exit status. The status carries the result: 0 when both sides
 * draw the same, 1 when they differ and 2 when they cannot be compared. The fixture writes two
 * games that agree in palette, gumps and fonts, and the tests that use it write the shapes
 * archives and make the changes they want reported. A last test, without that fixture, sends
 * damaged archives through export and import and compares what comes back with the source.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "image/png_files.h"
#include "sprites_fixture.h"
#include "support/export_support.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::GameFolder;
using fixtures::runSpritesIn;
using fixtures::solidFrame;
using fixtures::SpritesRun;

// Two games side by side in one folder, OLD/ and NEW/, each with a palette
// and its three archives.
class SpritesDiffTest : public ::testing::Test {
 protected:
  // QZSHAPES.FLX is left out on purpose of the setup: a test has to write it on both sides before
  // it compares the folders as wholes.
  void SetUp() override {
    for (const char* side : {"OLD", "NEW"}) {
      game.writeFile(std::string(side) + "/STATIC/QZPAL.PAL", buildPaletteFile(fixtures::distinctPalette()));
      writeArchive(side, "QZGUMPS.FLX", {fixtures::countingShape(2, 60)});
      writeArchive(side, "QZFONTS.FLX", {fixtures::countingShape(3, 100)});
    }
  }

  // Writing over an archive that is already there replaces it, so a test can change one side after
  // both were set up.
  void writeArchive(const std::string& side, const std::string& name, const std::vector<EncodedEntry>& entries) {
    game.writeFile(side + "/STATIC/" + name, buildArchive(entries).bytes);
  }

  // Entry 0: two frames; entry 1: one; entry 2 empty; entry 3: one.
  static std::vector<EncodedEntry> shapes() {
    // The expected reports below are worked out from these sizes, colours and offsets. The empty
    // third entry keeps its number, so the last shape is entry 3.
    return {EncodedShape{{solidFrame(10, 20, 30, Compression::Rle, 5, 19), solidFrame(8, 8, 31)}},
            EncodedShape{{solidFrame(4, 4, 40)}}, std::nullopt, EncodedShape{{solidFrame(6, 3, 50)}}};
  }

  // Both sides are given relative to the one game folder, which is also where --pictures writes.
  SpritesRun diff(const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"-q", "diff"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return runSpritesIn(game.path(), arguments);
  }

  GameFolder game;
};

TEST_F(SpritesDiffTest, ArchivesThatDrawTheSameAreTheSameWhateverTheirBytes) {
  writeArchive("OLD", "QZSHAPES.FLX", shapes());
  // The same frames in the other compressions: records of other bytes that draw the same.
  const std::vector<EncodedEntry> same = {
      EncodedShape{{solidFrame(10, 20, 30, Compression::Normal, 5, 19), solidFrame(8, 8, 31, Compression::Rle)}},
      EncodedShape{{solidFrame(4, 4, 40, Compression::Rle)}}, std::nullopt,
      EncodedShape{{solidFrame(6, 3, 50, Compression::Rle)}}};
  game.writeFile("NEW/STATIC/QZSHAPES.FLX", buildArchive(same).bytes);
  // A guard for the test itself: if both encodings gave the same bytes, the comparison below would
  // show nothing about drawing.
  ASSERT_NE(game.readFile("NEW/STATIC/QZSHAPES.FLX"), game.readFile("OLD/STATIC/QZSHAPES.FLX"));
  const SpritesRun run = diff({"OLD", "NEW"});
  EXPECT_EQ(run.status, 0) << run.errors;
  // The archives come in a fixed order, shapes, gumps, fonts, and are named with a backslash
  // whatever separator the file system uses.
  EXPECT_EQ(run.output,
            "STATIC\\QZSHAPES.FLX: draws the same\nSTATIC\\QZGUMPS.FLX: draws the same\nSTATIC\\QZFONTS.FLX: draws the "
            "same\n");
  EXPECT_EQ(run.errors, "");
}

TEST_F(SpritesDiffTest, EachChangeIsSaidEntryByEntryAndFrameByFrame) {
  writeArchive("OLD", "QZSHAPES.FLX", shapes());
  std::vector<EncodedEntry> changed = shapes();
  // Entry 0: frame 0 moved and recoloured in one pixel, frame 1 resized, a frame added.
  EncodedFrame& first = changed[0]->frames[0];
  // The copy is filled with the old colour 30 and then altered at (3, 4) alone, which gives "1
  // pixel changed". The change of compression must not show in the report.
  FrameImage image(10, 20);
  std::fill(image.pixels.begin(), image.pixels.end(), 30);
  image.at(3, 4) = 99;
  // This is the last use of the reference first. The push_back below may move the frames in memory
  // and leave it dangling, so the order of these steps matters.
  first = encodeFrame(image, Compression::Normal, 7, 19);
  // One row more than the old 8x8 frame in the same colour: the 8 pixels of that row are the ones
  // counted as changed.
  changed[0]->frames[1] = solidFrame(8, 9, 31);
  changed[0]->frames.push_back(solidFrame(2, 2, 32));
  // Entry 1 removed, entry 2 added.
  changed[1] = std::nullopt;
  // Entry 3 stays as it was and must not appear in the report, so three entries differ and not
  // four.
  changed[2] = EncodedShape{{solidFrame(3, 3, 60), solidFrame(3, 3, 61)}};
  writeArchive("NEW", "QZSHAPES.FLX", changed);
  const SpritesRun run = diff({"--archive", "shapes", "OLD", "NEW"});
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_EQ(run.output,
            "STATIC\\QZSHAPES.FLX entry 0: changed (3 frames, 2 before)\n"
            "  frame 0: moved from (5, 19) to (7, 19), repainted, 1 pixel changed\n"
            "  frame 1: resized from 8x8 to 8x9, repainted, 8 pixels changed\n"
            "  frame 2: added\n"
            "STATIC\\QZSHAPES.FLX entry 1: removed (1 frame)\n"
            "STATIC\\QZSHAPES.FLX entry 2: added (2 frames)\n"
            "STATIC\\QZSHAPES.FLX: 3 entries differ: 1 added, 1 removed, 1 changed\n");

  // Here the two files are named directly instead of their folders. The report then has no
  // paletteChanged key, which a comparison of two folders does carry in the palette test.
  const SpritesRun json = diff({"--json", "--archive", "shapes", "OLD/STATIC/QZSHAPES.FLX", "NEW/STATIC/QZSHAPES.FLX"});
  EXPECT_EQ(json.status, 1);
  const nlohmann::json report = nlohmann::json::parse(json.output);
  EXPECT_EQ(report["same"], false);
  EXPECT_FALSE(report.contains("paletteChanged"));
  const nlohmann::json& entries = report["archives"][0]["entries"];
  // Only differing entries are listed, so the index in this array matches the entry number here
  // just because entries 0, 1 and 2 are the ones that changed.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]["frames"][0]["moved"], true);
  EXPECT_EQ(entries[0]["frames"][0]["pixelsChanged"], 1);
  EXPECT_EQ(entries[0]["frames"][0]["new"]["xOffset"], 7);
  EXPECT_EQ(entries[0]["frames"][1]["resized"], true);
  EXPECT_EQ(entries[0]["frames"][2]["change"], "added");
  EXPECT_EQ(entries[1]["change"], "removed");
  EXPECT_EQ(entries[2]["newFrames"], 2);
}

TEST_F(SpritesDiffTest, TwoGamesPalettesAreComparedToo) {
  writeArchive("OLD", "QZSHAPES.FLX", shapes());
  writeArchive("NEW", "QZSHAPES.FLX", shapes());
  Palette palette = fixtures::distinctPalette();
  // A colour takes three bytes. Byte 51 is the first of colour 17 and byte 602 the last of colour
  // 200, and each changes by a single bit, so the smallest difference in either end component must
  // be noticed.
  palette[3 * 17] ^= 1;
  palette[3 * 200 + 2] ^= 1;
  game.writeFile("NEW/STATIC/QZPAL.PAL", buildPaletteFile(palette));
  const SpritesRun run = diff({"OLD", "NEW"});
  EXPECT_EQ(run.status, 1);
  // Takes the first line with its line break. Without any line break find gives npos, which wraps
  // to 0 when 1 is added, and the empty string fails the comparison.
  EXPECT_EQ(run.output.substr(0, run.output.find('\n') + 1), "STATIC\\QZPAL.PAL: colours 17 and 200 changed\n");
  const SpritesRun json = diff({"--json", "OLD", "NEW"});
  EXPECT_EQ(nlohmann::json::parse(json.output)["paletteChanged"], nlohmann::json({17, 200}));
}

TEST_F(SpritesDiffTest, PicturesShowEachChangedFrameOldNewAndTheDifference) {
  writeArchive("OLD", "QZSHAPES.FLX", shapes());
  std::vector<EncodedEntry> changed = shapes();
  changed[1]->frames[0] = solidFrame(4, 4, 41);
  writeArchive("NEW", "QZSHAPES.FLX", changed);
  const SpritesRun run = diff({"--pictures", "pics", "OLD", "NEW"});
  EXPECT_EQ(run.status, 1) << run.errors;
  // The leading line break in the searched text makes sure that the summary starts a line of its
  // own.
  EXPECT_NE(run.output.find("\nSTATIC\\QZSHAPES.FLX: 1 entry differs: 0 added, 0 removed, 1 changed\n"),
            std::string::npos)
      << run.output;
  // Only the changed frame gets a picture, named by entry and frame; unchanged frames and archives
  // leave nothing behind.
  EXPECT_EQ(fixtures::namesIn(game.path() / "pics/QZSHAPES"), std::vector<std::string>{"0001_00.png"});
  EXPECT_FALSE(std::filesystem::exists(game.path() / "pics/QZGUMPS"));
  const auto picture = fixtures::readRgbaPicture(game.path() / "pics/QZSHAPES/0001_00.png");
  ASSERT_TRUE(picture);
  // Three panels of 4 columns with 4 between them.
  EXPECT_EQ(picture->width, 3 * 4 + 2 * 4);
  EXPECT_EQ(picture->height, 4);
  const auto colours = widenedPalette(fixtures::distinctPalette());
  // Reads from the top row only, at four bytes to a pixel, which is enough as the frames are of
  // one colour.
  const auto pixel = [&picture](int x) {
    const std::uint8_t* at = picture->pixels.data() + 4 * x;
    return RgbColour{at[0], at[1], at[2]};
  };
  // Panels start at 0, 4 + 4 = 8 and 16. They hold the old frame, the new one and the difference,
  // where a changed pixel is magenta.
  EXPECT_EQ(pixel(0), colours[40]);
  EXPECT_EQ(pixel(8), colours[41]);
  EXPECT_EQ(pixel(16), (RgbColour{255, 0, 255}));

  // Pictures of a comparison are not replaced unless forced.
  const SpritesRun again = diff({"--pictures", "pics", "OLD", "NEW"});
  // Status 2 keeps a refusal apart from status 1, which means that differences were found. The
  // forced run below gives 1 again.
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(again.errors, "qzgfx-sprites: pics already holds pictures of a comparison (" +
                              fixtures::joinedName({"pics", "QZSHAPES", "0001_00.png"}) +
                              "); give --force to replace them, or name another folder\n");
  EXPECT_EQ(diff({"--pictures", "pics", "--force", "OLD", "NEW"}).status, 1);
}

TEST_F(SpritesDiffTest, WhatCannotBeComparedIsSaidInOneLineWithStatusTwo) {
  writeArchive("OLD", "QZSHAPES.FLX", shapes());
  writeArchive("NEW", "QZSHAPES.FLX", shapes());
  // With this archive gone the two folders can no longer be compared as wholes, while a single
  // archive named from NEW still can.
  std::filesystem::remove(game.path() / "NEW/STATIC/QZFONTS.FLX");
  // The contents equal the other shapes archives, but neither the folder nor the file name tells
  // the kind, so the tool has to ask for --archive.
  game.writeFile("other/shapes.flx", buildArchive(shapes()).bytes);
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"OLD/STATIC/QZSHAPES.FLX", "OLD/STATIC/QZFONTS.FLX"},
       "OLD/STATIC/QZSHAPES.FLX and OLD/STATIC/QZFONTS.FLX are archives of different kinds, by their names: "
       "STATIC\\QZSHAPES.FLX and STATIC\\QZFONTS.FLX"},
      {{"--archive", "gumps", "OLD/STATIC/QZSHAPES.FLX", "other/shapes.flx"},
       "OLD/STATIC/QZSHAPES.FLX is STATIC\\QZSHAPES.FLX by its name, another kind of archive than --archive gumps"},
      {{"OLD", "NEW"}, "STATIC\\QZFONTS.FLX not found in NEW"},
      {{"OLD", "missing.flx"}, "cannot read missing.flx"},
      {{"OLD", "other/shapes.flx"},
       "the archive to take from OLD is not known by the name other/shapes.flx; give --archive shapes|gumps|fonts"},
      {{"--pictures", "pics", "other/shapes.flx", "other/shapes.flx"},
       "--pictures draws in the game's palette, and STATIC\\QZPAL.PAL is not in either folder nor in the current "
       "folder; give --game DIR"}};
  for (const auto& [arguments, reason] : cases) {
    const SpritesRun run = diff(arguments);
    EXPECT_EQ(run.status, 2) << reason;
    EXPECT_EQ(run.errors, "qzgfx-sprites: " + reason + "\n");
    // Nothing reaches the output even where the shapes archives could have been compared before
    // the missing fonts were met.
    EXPECT_EQ(run.output, "");
  }
  EXPECT_FALSE(std::filesystem::exists(game.path() / "pics"));
  // A file against a folder takes the folder's archive of the file's kind.
  EXPECT_EQ(diff({"--archive", "shapes", "OLD", "other/shapes.flx"}).status, 0);
  // No --archive is needed here, as the first file's own name already tells which archive to take
  // from NEW.
  EXPECT_EQ(diff({"OLD/STATIC/QZSHAPES.FLX", "NEW"}).status, 0);
}

// A modder's every day: the archive imported from an export against the
// game's own, for every damaged archive the viewer opens.
TEST(SpritesDiffDamagedTest, AnImportOfAnUneditedExportDrawsWhatTheArchiveDraws) {
  // A new game folder for each archive keeps the export of one from standing in the way of the
  // next, which would be refused without --force.
  for (const fixtures::DamagedArchive& damaged : fixtures::damagedArchives()) {
    GameFolder game;
    game.writePalette(damaged.palette);
    game.writeFile("STATIC/QZSHAPES.FLX", damaged.bytes);
    const SpritesRun exported = runSpritesIn(game.path(), {"-q", "export", "--archive", "shapes", "sp"});
    // 4 where the damage lies in the entry table.
    ASSERT_TRUE(exported.status == 0 || exported.status == 3 || exported.status == 4)
        << damaged.name << exported.errors;
    // The import has to succeed even after an export with status 3 or 4.
    ASSERT_EQ(runSpritesIn(game.path(), {"-q", "import", "sp/QZSHAPES.json", "again.flx"}).status, 0) << damaged.name;
    const SpritesRun run = runSpritesIn(game.path(), {"-q", "diff", "STATIC/QZSHAPES.FLX", "again.flx"});
    // Frames the export said it could not carry are the only ones that may differ.
    EXPECT_EQ(run.status, exported.status == 3 ? 1 : 0) << damaged.name << run.output << run.errors;
    if (exported.status == 0) {
      EXPECT_EQ(run.output, "STATIC\\QZSHAPES.FLX: draws the same\n") << damaged.name;
    }
  }
}

}  // namespace
}  // namespace qzgfx

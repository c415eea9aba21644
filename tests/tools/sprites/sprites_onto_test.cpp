/*
 * Exports a few entries of an archive, paints over one picture and imports the result onto a base
 * archive, checking what is written and what is said. The fixture leaves behind an edited export
 * and its parsed manifest, and every test starts from these and runs the tool in the same game
 * folder. Results are compared at two levels: raw stored bytes for entries that must be carried
 * over untouched, and decoded pixels for entries built anew from pictures. Refusals are checked by
 * exit status, by message and by the files that must not have appeared or changed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "archive/archive_reader.h"
#include "demo/demo_data.h"
#include "demo/demo_palette.h"
#include "image/png_files.h"
#include "sprites_fixture.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::decodeArchive;
using fixtures::fileBytes;
using fixtures::GameFolder;
using fixtures::runSpritesIn;
using fixtures::SpritesRun;

// Each entry's bytes as an archive holds them, empty for an empty entry.
std::vector<std::vector<std::uint8_t>> entryBytes(const std::filesystem::path& path) {
  // The bytes are cut from this plain copy of the file, with the reader giving just positions and
  // sizes, so nothing is decoded on the way and a re-encoded entry would show as a difference.
  const std::vector<std::uint8_t> file = fileBytes(path);
  ArchiveReader reader;
  EXPECT_TRUE(reader.open(path));
  std::vector<std::vector<std::uint8_t>> entries(static_cast<std::size_t>(reader.entryCount()));
  for (int entry = 0; entry < reader.entryCount(); ++entry) {
    // A skipped entry keeps its empty vector, so an index into the result is still the entry's
    // number.
    if (reader.isEmpty(entry)) continue;
    // The start is taken as a position counted from 1: a start of 1 is the file's first byte.
    const auto start = file.begin() + (reader.entryStart(entry) - 1);
    entries[entry].assign(start, start + reader.entrySize(entry));
  }
  return entries;
}

// The demo's game, and an export of its shapes 3 to 5 alone with the first
// picture of entry 4 painted over in one colour.
class SpritesOntoTest : public ::testing::Test {
 protected:
  // The order matters: the game must exist before the export, and the export before the picture
  // can be overwritten. The manifest is left as exported, so the new picture has to keep the
  // frame's width and height.
  void SetUp() override {
    std::ostringstream errors;
    ASSERT_TRUE(writeDemoGameFolder(game.path(), errors)) << errors.str();
    const SpritesRun exported = runSpritesIn(game.path(), {"-q", "export", "--archive", "shapes", "--entries", "3-5"});
    ASSERT_EQ(exported.status, 0) << exported.errors;
    std::ifstream in(game.path() / "sprites/QZSHAPES.json");
    manifest = nlohmann::json::parse(in);
    for (const nlohmann::json& entry : manifest["entries"]) {
      // The entry is looked up by its number, since in an export of entries 3 to 5 the list
      // position is not the entry number.
      if (entry["entry"] != 4) continue;
      const nlohmann::json& frame = entry["frames"][0];
      const int width = frame["width"];
      const int height = frame["height"];
      const auto colours = widenedPalette(demo::demoPalette());
      PngWriter writer(width, height, PngPixels::Indexed, &colours);
      // One byte a pixel, each an index into the palette, so the whole picture is index 9 with no
      // transparent pixel.
      const std::vector<std::uint8_t> row(static_cast<std::size_t>(width), kPainted);
      for (int y = 0; y < height; ++y) writer.writeRow(row);
      // The manifest names its pictures relative to its own folder, hence the "sprites" in front.
      game.writeFile(std::filesystem::path("sprites") / frame["file"].get<std::string>(), writer.finish());
    }
  }

  static constexpr std::uint8_t kPainted = 9;
  GameFolder game;
  nlohmann::json manifest;
};

TEST_F(SpritesOntoTest, AnExportOfSomeEntriesSaysSoAndIsNotImportedAlone) {
  EXPECT_EQ(manifest["entriesExported"], (nlohmann::json{{"first", 3}, {"last", 5}}));
  const SpritesRun run = runSpritesIn(game.path(), {"import", "sprites/QZSHAPES.json", "NEW.FLX"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors,
            "qzgfx-sprites: sprites/QZSHAPES.json is an export of entries 3-5 alone, and an archive of them alone "
            "would leave every other entry empty; give --onto BASE.FLX, the archive they came from (such as "
            "STATIC/QZSHAPES.FLX), to put them into a copy of it\n");
  EXPECT_FALSE(std::filesystem::exists(game.path() / "NEW.FLX"));

  // An export of every entry is no part of another.
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "export", "--archive", "gumps", "--entries", "0-2047", "all"}).status, 0);
  // This export also gives --entries, but its range takes in the whole archive, so the key depends
  // on what was left out and not on the option being used.
  std::ifstream in(game.path() / "all/QZGUMPS.json");
  EXPECT_FALSE(nlohmann::json::parse(in).contains("entriesExported"));
}

TEST_F(SpritesOntoTest, OntoKeepsEveryOtherEntrysBytesAndPutsTheEditsInTheirPlace) {
  const SpritesRun run =
      runSpritesIn(game.path(), {"import", "sprites/QZSHAPES.json", "NEW.FLX", "--onto", "STATIC/QZSHAPES.FLX"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto base = entryBytes(game.path() / "STATIC/QZSHAPES.FLX");
  const auto built = entryBytes(game.path() / "NEW.FLX");
  ASSERT_EQ(built.size(), base.size());
  EXPECT_NE(run.errors.find("archive of " + std::to_string(base.size()) +
                            " entries written to NEW.FLX (entries 3-5 from sprites/QZSHAPES.json, the others as "
                            "STATIC/QZSHAPES.FLX holds them)\n"),
            std::string::npos)
      << run.errors;
  // Entries 3 to 5 are left out of the byte comparison, as they are rebuilt from pictures; below
  // they are compared by what they decode to.
  for (std::size_t entry = 0; entry < base.size(); ++entry) {
    if (entry < 3 || entry > 5) {
      EXPECT_EQ(built[entry], base[entry]) << "entry " << entry;
    }
  }
  const fixtures::DecodedArchive before = decodeArchive(game.path() / "STATIC/QZSHAPES.FLX");
  const fixtures::DecodedArchive after = decodeArchive(game.path() / "NEW.FLX");
  EXPECT_TRUE(after[3] == before[3]);
  EXPECT_TRUE(after[5] == before[5]);
  // Both must hold a decoded entry before they are dereferenced below.
  ASSERT_TRUE(after[4] && before[4]);
  const fixtures::DecodedFrame& painted = (*after[4])[0];
  EXPECT_EQ(painted.width, (*before[4])[0].width);
  // As many drawn pixels as the frame has places means none is transparent. It also gives the next
  // check its force, since all_of is true of an empty list.
  EXPECT_EQ(painted.drawn.size(), static_cast<std::size_t>(painted.width) * painted.height);
  EXPECT_TRUE(std::all_of(painted.drawn.begin(), painted.drawn.end(),
                          [](const fixtures::DrawnPixel& pixel) { return pixel.colour == kPainted; }));
  // Frame 0 is the painted one, so the comparison starts at 1.
  for (std::size_t frame = 1; frame < before[4]->size(); ++frame)
    EXPECT_TRUE((*after[4])[frame] == (*before[4])[frame]) << frame;
}

TEST_F(SpritesOntoTest, TheGamesOwnArchiveIsReplacedOnlyWhenForcedAndKeptAsItWas) {
  // Taken before any import, as the later runs overwrite this file and the backup is measured
  // against it.
  const std::vector<std::uint8_t> original = fileBytes(game.path() / "STATIC/QZSHAPES.FLX");
  const std::vector<std::string> overTheGame = {"import", "sprites/QZSHAPES.json", "STATIC/QZSHAPES.FLX", "--onto",
                                                "STATIC/QZSHAPES.FLX"};
  const SpritesRun refused = runSpritesIn(game.path(), overTheGame);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors,
            "qzgfx-sprites: STATIC/QZSHAPES.FLX is the game's own archive; give --force to replace it (the file it "
            "replaces is kept as QZSHAPES.FLX.orig beside it), or write to another file\n");
  EXPECT_EQ(fileBytes(game.path() / "STATIC/QZSHAPES.FLX"), original);
  EXPECT_FALSE(std::filesystem::exists(game.path() / "STATIC/QZSHAPES.FLX.orig"));

  std::vector<std::string> forced = overTheGame;
  forced.emplace_back("--force");
  const SpritesRun first = runSpritesIn(game.path(), forced);
  ASSERT_EQ(first.status, 0) << first.errors;
  EXPECT_NE(first.errors.find("; the archive it replaces is kept as STATIC/QZSHAPES.FLX.orig\n"), std::string::npos)
      << first.errors;
  EXPECT_EQ(fileBytes(game.path() / "STATIC/QZSHAPES.FLX.orig"), original);
  const std::vector<std::uint8_t> modded = fileBytes(game.path() / "STATIC/QZSHAPES.FLX");
  EXPECT_NE(modded, original);
  EXPECT_TRUE(decodeArchive(game.path() / "STATIC/QZSHAPES.FLX")[4] !=
              decodeArchive(game.path() / "STATIC/QZSHAPES.FLX.orig")[4]);

  // A second import over it keeps the game's archive, not the first mod.
  const SpritesRun second = runSpritesIn(game.path(), forced);
  ASSERT_EQ(second.status, 0) << second.errors;
  EXPECT_NE(second.errors.find(
                "; STATIC/QZSHAPES.FLX.orig still keeps the archive as it was before the first import over it\n"),
            std::string::npos)
      << second.errors;
  EXPECT_EQ(fileBytes(game.path() / "STATIC/QZSHAPES.FLX.orig"), original);
  // The base is now the first result, but putting the same three entries into it again must give
  // the same bytes, so repeated imports do not drift.
  EXPECT_EQ(fileBytes(game.path() / "STATIC/QZSHAPES.FLX"), modded);

  // Another name in the game's folder is no archive of the game's.
  ASSERT_EQ(runSpritesIn(game.path(),
                         {"-q", "import", "sprites/QZSHAPES.json", "STATIC/MINE.FLX", "--onto", "STATIC/QZSHAPES.FLX"})
                .status,
            0);
  // The same command again: this time MINE.FLX exists, so this is the run that could have left a
  // backup. It also shows that such a file is replaced without --force.
  ASSERT_EQ(runSpritesIn(game.path(),
                         {"-q", "import", "sprites/QZSHAPES.json", "STATIC/MINE.FLX", "--onto", "STATIC/QZSHAPES.FLX"})
                .status,
            0);
  EXPECT_FALSE(std::filesystem::exists(game.path() / "STATIC/MINE.FLX.orig"));
}

TEST_F(SpritesOntoTest, ABaseThatCannotBeReadOrThatIsCutShortIsRefused) {
  const SpritesRun missing =
      runSpritesIn(game.path(), {"import", "sprites/QZSHAPES.json", "NEW.FLX", "--onto", "NONE.FLX"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.errors, "qzgfx-sprites: cannot read NONE.FLX\n");

  std::vector<std::uint8_t> cut = fileBytes(game.path() / "STATIC/QZSHAPES.FLX");
  // Dropping the last 10 bytes leaves the start of the file as it was, so the archive still opens
  // and the damage shows in an entry whose bytes run past the end.
  cut.resize(cut.size() - 10);
  game.writeFile("CUT.FLX", cut);
  const SpritesRun damaged =
      runSpritesIn(game.path(), {"import", "sprites/QZSHAPES.json", "NEW.FLX", "--onto", "CUT.FLX"});
  EXPECT_EQ(damaged.status, 1);
  // The message is checked in two pieces around the entry number, which depends on how the demo
  // archive is laid out.
  EXPECT_NE(damaged.errors.find("qzgfx-sprites: warning: CUT.FLX is damaged: entry "), std::string::npos)
      << damaged.errors;
  EXPECT_NE(damaged.errors.find(" reaches past the end of the file, so its bytes cannot be kept as they are"),
            std::string::npos)
      << damaged.errors;
  EXPECT_FALSE(std::filesystem::exists(game.path() / "NEW.FLX"));
}

}  // namespace
}  // namespace qzgfx

/*
 * Checks that sprite archives survive a trip through the command line tool: an archive placed in a
 * temporary game folder is exported, the export is imported into a new archive, and both archives
 * are decoded and compared frame by frame. The parameterised test goes on to export the rebuilt
 * archive from a second game folder and compares the two sets of files. The other test cuts one
 * demo archive at many lengths and also checks the status and messages of the export. In both, the
 * palette and archive are written before the tool runs, and the import reads the manifest that the
 * export left.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "demo/demo_art.h"
#include "demo/demo_palette.h"
#include "odd_archive.h"
#include "sprites_fixture.h"
#include "support/damaged_archives.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::joinedName;

using fixtures::decodeArchive;
using fixtures::DecodedArchive;
using fixtures::fileBytes;
using fixtures::GameFolder;
using fixtures::runSpritesIn;

struct ArchiveCase {
  std::string name;
  std::vector<std::uint8_t> bytes;
  Palette palette{};
  // A frame that two shapes share is stored again for each, which an export
  // of the rebuilt archive then names apart.
  bool exportsToTheSameFiles = true;
  // An entry table that names data the file does not hold as it should,
  // which the export says with its status.
  bool damagedTable = false;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is shown by its name and
// not as a dump of its bytes.
void PrintTo(const ArchiveCase& archive, std::ostream* out) { *out << archive.name; }

// A failed ASSERT here returns from this function only, so the calling test runs on. The checks of
// size and presence come first because the indexing and dereferencing after them rely on both
// sides matching.
void expectSameArchive(const DecodedArchive& expected, const DecodedArchive& actual) {
  ASSERT_EQ(expected.size(), actual.size()) << "entry count";
  for (std::size_t entry = 0; entry < expected.size(); ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    ASSERT_EQ(expected[entry].has_value(), actual[entry].has_value());
    // Both sides are empty here, which counts as equal, and there is no value to dereference.
    if (!expected[entry]) continue;
    ASSERT_EQ(expected[entry]->size(), actual[entry]->size()) << "frame count";
    for (std::size_t frame = 0; frame < expected[entry]->size(); ++frame) {
      EXPECT_TRUE((*expected[entry])[frame] == (*actual[entry])[frame]) << "frame " << frame;
    }
  }
}

// Every file below a folder, by its path inside it.
std::map<std::string, std::vector<std::uint8_t>> filesBelow(const std::filesystem::path& folder) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Folders themselves are left out, so an empty folder on one side would not show as a
    // difference.
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), folder).string()] = fileBytes(entry.path());
  }
  return files;
}

class SpritesRoundTripTest : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(SpritesRoundTripTest, AnImportedExportDrawsEveryFrameAsTheArchiveDoesAndExportsToTheSameFiles) {
  GameFolder game;
  game.writePalette(GetParam().palette);
  game.writeFile("STATIC/QZSHAPES.FLX", GetParam().bytes);

  const fixtures::SpritesRun exported = runSpritesIn(game.path(), {"--quiet", "export", "--archive", "shapes", "out"});
  // Even with status 4 the export has to leave a manifest, since the import that follows must
  // succeed on it.
  ASSERT_EQ(exported.status, GetParam().damagedTable ? 4 : 0) << exported.errors;
  const fixtures::SpritesRun imported = runSpritesIn(game.path(), {"import", "out/QZSHAPES.json", "rebuilt.FLX"});
  ASSERT_EQ(imported.status, 0) << imported.errors;
  // Decoded frames are compared rather than file bytes, so the rebuilt archive may be laid out
  // differently.
  expectSameArchive(decodeArchive(game.path() / "STATIC/QZSHAPES.FLX"), decodeArchive(game.path() / "rebuilt.FLX"));

  if (!GetParam().exportsToTheSameFiles) return;
  // The rebuilt archive takes the original's name in a folder of its own, so that both exports
  // produce names such as out/QZSHAPES.json and can be compared path by path.
  GameFolder rebuilt;
  rebuilt.writePalette(GetParam().palette);
  rebuilt.writeFile("STATIC/QZSHAPES.FLX", fileBytes(game.path() / "rebuilt.FLX"));
  ASSERT_EQ(runSpritesIn(rebuilt.path(), {"-q", "export", "--archive", "shapes", "out"}).status, 0);
  const auto first = filesBelow(game.path() / "out");
  // Two empty exports would also compare equal; this demands at least two files.
  EXPECT_GT(first.size(), 1u);
  EXPECT_TRUE(first == filesBelow(rebuilt.path() / "out"));
}

// The demo's archives, the odd frames, and the damaged archives of the fixtures.
std::vector<ArchiveCase> archiveCases() {
  std::vector<ArchiveCase> cases{
      {"DemoShapes", buildArchive(demo::demoShapes()).bytes, demo::demoPalette()},
      {"DemoGumps", buildArchive(demo::demoGumps()).bytes, demo::demoPalette()},
      {"DemoFonts", buildArchive(demo::demoFonts()).bytes, demo::demoPalette()},
      {"OddFrames", buildArchive(fixtures::oddEntries()).bytes, fixtures::distinctPalette()},
  };
  // Only the bytes are moved from, so the name is still intact for the two comparisons that set
  // the flags.
  for (fixtures::DamagedArchive& damaged : fixtures::damagedArchives())
    cases.push_back({damaged.name, std::move(damaged.bytes), damaged.palette, damaged.name != "SharedRecords",
                     damaged.name == "RaisedEntryCount"});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Archives, SpritesRoundTripTest, ::testing::ValuesIn(archiveCases()),
                         [](const ::testing::TestParamInfo<ArchiveCase>& info) { return info.param.name; });

TEST(DamagedArchiveTest, AnArchiveCutAnywhereIsExportedAndImportedAsTheViewerReadsIt) {
  const BuiltArchive built = buildArchive(demo::demoShapes());
  const std::vector<std::uint8_t>& whole = built.bytes;
  // The fixed seed repeats the same cuts on each run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> length(0, whole.size());
  for (int cut = 0; cut < 24; ++cut) {
    // The first cut is fixed at 130, two bytes past the 128-byte header and so inside the entry
    // table. The random lengths include both 0 and the whole size, and the latter is the undamaged
    // case.
    const std::size_t kept = cut == 0 ? 130 : length(random);
    SCOPED_TRACE("cut after " + std::to_string(kept) + " bytes");
    GameFolder game;
    game.writePalette(demo::demoPalette());
    game.writeFile("STATIC/QZSHAPES.FLX", {whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(kept)});
    // Cut anywhere but after the last entry, the export says the archive is damaged.
    const fixtures::SpritesRun exported = runSpritesIn(game.path(), {"export", "--archive", "shapes", "out"});
    const bool damaged = kept < whole.size();
    EXPECT_EQ(exported.status, damaged ? 4 : 0) << exported.errors;
    EXPECT_EQ(exported.errors.find(joinedName({"STATIC", "QZSHAPES.FLX"}) + " is damaged") != std::string::npos,
              damaged);
    EXPECT_EQ(exported.errors.find("; the archive is damaged (") != std::string::npos, damaged);
    // Each entry takes 8 bytes after the header: three entries would end the table at 128 + 24 =
    // 152.
    const std::size_t tableEnd = 128 + 8 * built.layout.entries.size();
    int entriesCut = 0;
    // An entry at offset 200 of size 50 ends at 250, so it counts as cut when 249 bytes are kept
    // but not when 250 are. Empty entries are not counted.
    for (const ArchiveLayout::Entry& entry : built.layout.entries)
      entriesCut += entry.size > 0 && entry.offset + entry.size > kept ? 1 : 0;
    if (kept >= tableEnd && entriesCut > 0) {
      const std::string said = std::to_string(entriesCut) + (entriesCut == 1 ? " entry reaches" : " entries reach") +
                               " past the end of the file";
      EXPECT_NE(exported.errors.find(said), std::string::npos) << exported.errors;
    } else if (damaged) {
      // Keeping 127 bytes expects the header message, keeping 128 the one about the table.
      EXPECT_NE(exported.errors.find(kept < 128 ? "ends inside the archive's header" : "its table of"),
                std::string::npos)
          << exported.errors;
    }
    ASSERT_EQ(runSpritesIn(game.path(), {"-q", "import", "out/QZSHAPES.json", "rebuilt.FLX"}).status, 0);
    // The reference is the cut file, not the whole archive: entries lost to the cut must be
    // missing from the rebuilt one too.
    expectSameArchive(decodeArchive(game.path() / "STATIC/QZSHAPES.FLX"), decodeArchive(game.path() / "rebuilt.FLX"));
  }
}

}  // namespace
}  // namespace qzgfx

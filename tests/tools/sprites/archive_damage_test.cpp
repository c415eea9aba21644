/*
 * Damages a small archive in memory in several ways, writes it into a game folder and runs the
 * sprites tool's commands over it. Each row of damageCases holds the change, the exit status to
 * expect and the pieces of text that must be reported. The test runs export first, then sheet,
 * anim, atlas and aseprite on the same file, so the commands are held to one account of the
 * damage. Sound rows go through the same steps and must report none.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "sprites_fixture.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::joinedName;

using fixtures::countingShape;
using fixtures::GameFolder;
using fixtures::runSpritesIn;

// Writes the low byte first: 0x0102 becomes 02 01 00 00. It overwrites in place and does not grow
// the vector, so at + 4 must not pass its end.
void putInt32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int byte = 0; byte < 4; ++byte) bytes[at + byte] = static_cast<std::uint8_t>(value >> (8 * byte));
}

// One way to alter the archive and what the tool must say of it. An empty warning marks a sound
// row and turns off the checks of the messages.
struct DamageCase {
  std::string name;
  // Changes the sound archive of four shapes (entry 1 empty) as damage would.
  std::function<void(std::vector<std::uint8_t>&, const ArchiveLayout&)> damage;
  int status = 0;
  std::string warning;  // the line that names the damage, empty where none is
  std::string summary;  // what the export's summary says of it
  // Whether any frame is left to draw on a sheet.
  bool framesLeft = true;
};

void PrintTo(const DamageCase& row, std::ostream* out) { *out << row.name; }

// The row of entry n is at 128 + 8 * n, offset first and size 4 bytes later; entry 3 has them at
// 152 and 156.
constexpr std::size_t kRow = 128;  // where the entry table's rows begin, 8 bytes each

const std::vector<DamageCase>& damageCases() {
  // TableCut keeps 128 + 16 + 5 = 149 bytes: the rows of entries 0 and 1 and part of the third.
  // Entry 1 is empty, so entry 0 is the one entry left whose data lies past the end, and no frame
  // can be drawn.
  static const std::vector<DamageCase> cases = {
      {"SoundArchive", [](auto&, const auto&) {}, 0, "", ""},
      {"EntriesSharingAShapeAreSound",
       [](std::vector<std::uint8_t>& bytes, const ArchiveLayout& layout) {
         // Entry 3 takes both the offset and the size of entry 2. Two entries with exactly the
         // same range count as sharing, not as overlapping.
         putInt32(bytes, kRow + 8 * 3, layout.entries[2].offset);
         putInt32(bytes, kRow + 8 * 3 + 4, layout.entries[2].size);
       },
       0, "", ""},
      {"CutShort",
       [](std::vector<std::uint8_t>& bytes, const ArchiveLayout& layout) {
         // Ends the file three bytes into the data of entry 2, so entries 2, 3 and 4 are all
         // reported.
         bytes.resize(layout.entries[2].offset + 3);
       },
       4, "is damaged: entries 2-4 reach past the end of the file (",
       "the archive is damaged (3 entries reach past the end of the file)"},
      {"EntryBeginsInsideAnother",
       [](std::vector<std::uint8_t>& bytes, const ArchiveLayout& layout) {
         // Two bytes into the data of entry 3. Unlike a shared shape, this range starts inside
         // another one and is damage.
         putInt32(bytes, kRow + 8 * 4, layout.entries[3].offset + 2);
       },
       4, "is damaged: entry 4 begins inside the data of another entry",
       "the archive is damaged (1 entry overlaps another entry)"},
      {"TableCut", [](std::vector<std::uint8_t>& bytes, const ArchiveLayout&) { bytes.resize(kRow + 8 * 2 + 5); }, 4,
       "is damaged: its table of 5 entries ends after 2 at the end of the file (149 bytes)",
       "the archive is damaged (its table of 5 entries ends after 2 at the end of the file, 1 entry reaches past "
       "the end of the file)",
       false},
  };
  return cases;
}

class ArchiveDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ArchiveDamageTest, TheToolSaysWhichEntriesAreDamagedAndEndsWithItsStatus) {
  const DamageCase& row = GetParam();
  // Five entries, of which entry 1 is empty; the rows above refer to them by these positions.
  BuiltArchive built = buildArchive(
      {countingShape(2, 40), std::nullopt, countingShape(3, 50), countingShape(1, 60), countingShape(2, 70)});
  // The layout describes the archive before the change, so a row can still look up the offsets of
  // what it cuts off.
  row.damage(built.bytes, built.layout);
  GameFolder game;
  game.writePalette(fixtures::testPalette());
  game.writeFile("STATIC/QZSHAPES.FLX", built.bytes);

  const fixtures::SpritesRun exported = runSpritesIn(game.path(), {"export", "--archive", "shapes", "out"});
  EXPECT_EQ(exported.status, row.status) << exported.errors;
  const std::string named = "qzgfx-sprites: warning: " + joinedName({"STATIC", "QZSHAPES.FLX"}) + " ";
  // A sound archive must not bring up the word damaged at all, in any message.
  if (row.warning.empty()) {
    EXPECT_EQ(exported.errors.find("damaged"), std::string::npos) << exported.errors;
  } else {
    // Some warnings stop before their end: the one for CutShort breaks off at a parenthesis, so
    // the file size after it is left open.
    EXPECT_NE(exported.errors.find(named + row.warning), std::string::npos) << exported.errors;
    EXPECT_NE(exported.errors.find("; " + row.summary + ", and the export holds what the viewer draws of it\n"),
              std::string::npos)
        << exported.errors;
  }
  // The sheet and the animations say the same.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"sheet", "sheet.png"}, std::vector<std::string>{"anim", "anims"}}) {
    const fixtures::SpritesRun run = runSpritesIn(game.path(), command);
    // With no frame left the sheet has nothing to draw and ends with 1, not the damage status. The
    // anim command still ends with the row's status.
    if (!row.framesLeft && command.front() == "sheet") {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.errors.find(joinedName({"STATIC", "QZSHAPES.FLX"}) + " holds no frame to show"), std::string::npos)
          << run.errors;
      continue;
    }
    EXPECT_EQ(run.status, row.status) << command.front() << ": " << run.errors;
    if (!row.warning.empty()) {
      EXPECT_NE(run.errors.find("; " + row.summary + "\n"), std::string::npos) << run.errors;
    }
  }
  // The atlas and the Aseprite files end with the same status.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"atlas", "atlas.png"}, std::vector<std::string>{"aseprite", "asefiles"}}) {
    const fixtures::SpritesRun run = runSpritesIn(game.path(), command);
    // Holds for TableCut too: without a frame to draw, these two commands still end with 4.
    EXPECT_EQ(run.status, row.status) << command.front() << ": " << run.errors;
    if (!row.warning.empty()) {
      EXPECT_NE(run.errors.find(named + row.warning), std::string::npos) << run.errors;
    }
  }
}

// The names become parts of test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Archives, ArchiveDamageTest, ::testing::ValuesIn(damageCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qzgfx

/*
 * Exports the sprites of a small generated game, hands the export to rebuildArchives as a zip, as
 * a folder or in a damaged state, and checks the archives and messages that come back. A good
 * rebuild has to equal, byte for byte, what the sprite import makes of the same manifest. A
 * second, table-driven test gives lines of the sprite engine's output straight to pageMessages and
 * needs no files at all.
 */
#include "rebuilt_archives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "page_messages.h"
#include "sprites/progress.h"
#include "sprites/sprite_export.h"
#include "sprites/sprite_import.h"
#include "support/game_folder.h"
#include "zip_folder.h"

namespace qzgfx::buttons {

// How a failed comparison shows a message.
void PrintTo(const PageMessage& message, std::ostream* out) {
  *out << (message.warning ? "warning: " : "") << message.text;
}

namespace {

using fixtures::countingShape;
using fixtures::GameFolder;
using fixtures::solidFrame;
using fixtures::testPalette;

// Keeps the game apart from the work folder, so that an archive found among the results can only
// have been built from what was given.
class RebuiltArchivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.writePalette(testPalette());
    // The empty entry in front makes the first shape entry 1, the number the picture names and the
    // refusal below count with.
    game.writeArchive("QZSHAPES.FLX", {std::nullopt, countingShape(3, 40), countingShape(2, 60)});
    game.writeArchive("QZGUMPS.FLX", {countingShape(2, 90)});
  }

  // The sprite tool's export of the game's shapes and gumps into folder.
  void exportTo(const std::filesystem::path& folder) {
    std::ostringstream errors;
    sprites::Progress quiet(errors, true);
    // A failed ASSERT leaves this helper but not the test that called it, which goes on and fails
    // at its own checks.
    ASSERT_EQ(sprites::exportSprites({game.path(), {"QZSHAPES", "QZGUMPS"}, {}, folder}, quiet, errors), 0)
        << errors.str();
  }

  // Runs the import directly, as the measure for a rebuilt archive. Every call writes the same
  // imported.FLX, so the bytes are returned before the next call replaces them.
  std::vector<std::uint8_t> importedBy(const std::filesystem::path& manifest) {
    std::ostringstream errors;
    sprites::Progress quiet(errors, true);
    sprites::ImportRequest request;
    request.manifest = manifest;
    request.output = work.path() / "imported.FLX";
    EXPECT_EQ(sprites::importSprites(request, quiet, errors), 0) << errors.str();
    // readFile takes a path relative to its folder; lexically_relative turns the full path back
    // into imported.FLX without looking at the disk.
    return work.readFile(request.output.lexically_relative(work.path()));
  }

  std::filesystem::path given() const { return work.path() / "given"; }
  // No test creates this folder, so making it is left to the rebuild.
  std::filesystem::path rebuilt() const { return work.path() / "rebuilt"; }

  GameFolder game;
  GameFolder work;
};

TEST_F(RebuiltArchivesTest, AZipOfAnExportGivenAnywhereIsBuiltAsTheImportBuildsIt) {
  exportTo(work.path() / "export" / "sprites");
  std::filesystem::create_directories(given() / "downloads");
  // The manifests lie one folder down inside the zip, and the zip one folder down among the files
  // given with its ending in capitals, so both the search and the match on the ending are tried.
  ASSERT_TRUE(zipFolder(work.path() / "export", given() / "downloads" / "Sprites.ZIP"));

  const RebuildOutcome outcome = rebuildArchives(given(), rebuilt());

  EXPECT_EQ(outcome.problem, "");
  ASSERT_EQ(outcome.archives.size(), 2u);
  for (const ArchiveRebuilt& archive : outcome.archives) {
    SCOPED_TRACE(archive.archive);
    EXPECT_TRUE(archive.rebuilt);
    EXPECT_EQ(archive.messages, std::vector<PageMessage>{});
    // The archive's name comes without an ending, so it serves for both the .FLX and the .json.
    EXPECT_EQ(work.readFile("rebuilt/" + archive.archive + ".FLX"),
              importedBy(work.path() / "export" / "sprites" / (archive.archive + ".json")));
  }
  // The order is fixed, shapes before gumps, and the tests below rely on it when they take
  // archives by position.
  EXPECT_EQ(outcome.archives[0].archive, "QZSHAPES");
  EXPECT_EQ(outcome.archives[1].archive, "QZGUMPS");
}

// What the import says names the files as the user gave them, and an
// archive it cannot build is said to be so while the others are built.
TEST_F(RebuiltArchivesTest, WhatTheImportSaysNamesTheFilesAsGiven) {
  exportTo(given() / "edited");
  // Written after the export, over one of its pictures: two bytes that are no PNG, so this single
  // frame cannot be read.
  work.writeFile("given/edited/QZSHAPES/0001_01.png", {'n', 'o'});

  const RebuildOutcome outcome = rebuildArchives(given(), rebuilt());

  ASSERT_EQ(outcome.archives.size(), 2u);
  EXPECT_FALSE(outcome.archives[0].rebuilt);
  ASSERT_EQ(outcome.archives[0].messages.size(), 1u);
  const PageMessage& refusal = outcome.archives[0].messages[0];
  EXPECT_FALSE(refusal.warning);
  // rfind from position 0 can match only at the very start, so this tests how the message begins
  // and leaves the reason after the colon open.
  EXPECT_EQ(refusal.text.rfind("edited/QZSHAPES.json: entry 1, frame 1 (QZSHAPES/0001_01.png): ", 0), 0u)
      << refusal.text;
  EXPECT_EQ(refusal.text.find(work.path().string()), std::string::npos) << refusal.text;
  // A refused archive may not leave a partly written file behind.
  EXPECT_FALSE(std::filesystem::exists(rebuilt() / "QZSHAPES.FLX"));
  EXPECT_TRUE(outcome.archives[1].rebuilt);
}

TEST_F(RebuiltArchivesTest, TwoManifestsOfOneArchiveAreRefusedByTheirNames) {
  exportTo(given() / "a");
  exportTo(given() / "b");
  // The two names now differ in case, which must not hide that they are for one archive, and the
  // message has to give each as it is spelled.
  std::filesystem::rename(given() / "b" / "QZSHAPES.json", given() / "b" / "qzshapes.json");

  const RebuildOutcome outcome = rebuildArchives(given(), rebuilt());

  ASSERT_EQ(outcome.archives.size(), 2u);
  EXPECT_FALSE(outcome.archives[0].rebuilt);
  EXPECT_EQ(outcome.archives[0].messages,
            (std::vector<PageMessage>{{false,
                                       "The files given hold two manifests of STATIC\\QZSHAPES.FLX, "
                                       "a/QZSHAPES.json and b/qzshapes.json: give the export of one."}}));
  // The gumps were exported to both folders as well, so they are refused for the same reason.
  EXPECT_FALSE(outcome.archives[1].rebuilt);
}

TEST_F(RebuiltArchivesTest, NothingIsTriedWithoutAManifestOrWithARefusedZip) {
  work.writeFile("given/pictures/0001_00.png", {1});
  EXPECT_EQ(rebuildArchives(given(), rebuilt()).problem,
            "The files given hold no manifest of an export: the page rebuilds an archive from its QZSHAPES.json, "
            "QZGUMPS.json or QZFONTS.json and the folder of pictures beside it, as Export sprites gives them.");
  // The picture from the first half is still there, so this also shows that a zip that cannot be
  // read is reported ahead of the missing manifest.
  work.writeFile("given/broken.zip", {'P', 'K'});
  const RebuildOutcome outcome = rebuildArchives(given(), rebuilt());
  EXPECT_EQ(outcome.problem, "broken.zip is not a zip file, or is damaged.");
  EXPECT_TRUE(outcome.archives.empty());
}

struct EngineLines {
  const char* name;
  std::string lines;
  // One message for each line that is not empty, in order.
  std::vector<PageMessage> said;
};

void PrintTo(const EngineLines& lines, std::ostream* out) { *out << lines.name; }

class PageMessagesTest : public ::testing::TestWithParam<EngineLines> {};

TEST_P(PageMessagesTest, SayTheEnginesLinesWithoutTheProgramOrThePagesFolders) {
  // The folders are given with their closing slash, so that cutting them off leaves a relative
  // path: /tmp/given/sprites/QZSHAPES.json becomes sprites/QZSHAPES.json.
  EXPECT_EQ(pageMessages(GetParam().lines, {"/tmp/given/", "/tmp/rebuilt/"}), GetParam().said);
}

// The program's name is dropped from the front, and a following "warning: " becomes the flag
// instead of text. An empty line gives no message, and a last line without a line break still
// counts. The command-line option --max-size is put into words, because someone using the page has
// no such option to set.
INSTANTIATE_TEST_SUITE_P(
    Lines, PageMessagesTest,
    ::testing::Values(
        EngineLines{"AWarning",
                    "qzgfx-sprites: warning: /tmp/given/sprites/QZSHAPES.json: entry 3, frame 0 "
                    "(QZSHAPES/0003_00.png): white is palette entries 15 and 255; its pixels take entry 15\n",
                    {{true,
                      "sprites/QZSHAPES.json: entry 3, frame 0 (QZSHAPES/0003_00.png): white is palette "
                      "entries 15 and 255; its pixels take entry 15"}}},
        EngineLines{"AFailureAndAnEmptyLine",
                    "qzgfx-sprites: cannot write /tmp/rebuilt/QZSHAPES.FLX\n\n",
                    {{false, "cannot write QZSHAPES.FLX"}}},
        EngineLines{"ALineOfNoProgram", "STATIC\\QZSHAPES.FLX entry 2", {{false, "STATIC\\QZSHAPES.FLX entry 2"}}},
        EngineLines{"AnOptionOfTheCommandLine",
                    "qzgfx-sprites: QZSHAPES/0007_00 is 5000x12 pixels, larger than a page of 4096x4096 "
                    "(--max-size); nothing written\n",
                    {{false,
                      "QZSHAPES/0007_00 is 5000x12 pixels, larger than a page of 4096x4096, the largest the "
                      "page's atlases take; nothing written"}}}),
    [](const ::testing::TestParamInfo<EngineLines>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qzgfx::buttons

/*
 * Runs the export command on built archives and checks the pictures, the JSON manifest, the
 * messages and the exit status, along with the argument errors and help of the whole tool. The
 * fixture fills a game folder with a palette and three archives, one of them made of odd frames,
 * and the failure and usage suites derive from it to run tables of cases. Expected pixels come
 * from the same fixture data as the archives, not from the exporter. Other tests cover what
 * happens to files already there, frames that cannot be imported again, and whether the number of
 * threads changes the result.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "common/utf8_paths.h"
#include "demo/demo_art.h"
#include "demo/demo_palette.h"
#include "odd_archive.h"
#include "platform/little_endian.h"
#include "sprites/progress.h"
#include "sprites_fixture.h"
#include "support/game_folder.h"
#include "support/sprite_art.h"

namespace qzgfx {
namespace {

using fixtures::distinctPalette;
using fixtures::fileBytes;
using fixtures::GameFolder;
using fixtures::joinedName;
using fixtures::runSpritesIn;
using fixtures::SpritesRun;

// A file that cannot be opened reads as empty, which the parser rejects with an exception, so a
// missing manifest fails the test that asked for it.
nlohmann::json readJson(const std::filesystem::path& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in);
}

class SpritesExportTest : public ::testing::Test {
 protected:
  // The fonts archive starts with an empty entry, so its only picture is 0001_00.png: the number
  // in a name is the entry's place in the archive, not a count of pictures.
  void SetUp() override {
    game.writePalette(distinctPalette());
    game.writeArchive("QZSHAPES.FLX", fixtures::oddEntries());
    game.writeArchive("QZGUMPS.FLX", {fixtures::countingShape(2, 30)});
    game.writeArchive("QZFONTS.FLX", {std::nullopt, fixtures::countingShape(1, 50)});
  }

  GameFolder game;
};

TEST_F(SpritesExportTest, EveryFrameOpensWithItsColoursAndGapsInAnotherPngReader) {
  ASSERT_EQ(runSpritesIn(game.path(), {"export", "--archive", "shapes"}).status, 0);
  const nlohmann::json manifest = readJson(game.path() / "sprites/QZSHAPES.json");
  const auto shapes = fixtures::oddShapes();
  // The entry numbers that the two lists of odd shapes have in the archive. The manifest skips
  // empty entries, so its position 1 is entry 4.
  const int entries[] = {1, 4};
  ASSERT_EQ(manifest["entries"].size(), 3u);  // and the entry with no frames
  for (int at = 0; at < 2; ++at) {
    const nlohmann::json& listed = manifest["entries"][at];
    ASSERT_EQ(listed["entry"], entries[at]);
    ASSERT_EQ(listed["frames"].size(), shapes[at].size());
    for (std::size_t frame = 0; frame < shapes[at].size(); ++frame) {
      SCOPED_TRACE("entry " + std::to_string(entries[at]) + " frame " + std::to_string(frame));
      const fixtures::OddFrame& odd = shapes[at][frame];
      const nlohmann::json& written = listed["frames"][frame];
      // Header fields are compared only for compression 0 and 1. For another type the test makes
      // no demand on what the manifest says of size and origin.
      if (odd.frame.compression <= 1) {
        EXPECT_EQ(written["width"], odd.frame.width);
        EXPECT_EQ(written["height"], odd.frame.height);
        EXPECT_EQ(written["xOffset"], odd.frame.xOffset);
        EXPECT_EQ(written["yOffset"], odd.frame.yOffset);
      }
      // A frame that cannot be drawn is still listed, with a null file, so that the frames after
      // it keep their numbers.
      if (!odd.picture) {
        EXPECT_TRUE(written["file"].is_null());
        continue;
      }
      const auto png = fixtures::readRgbaPicture(game.path() / "sprites" / written["file"].get<std::string>());
      ASSERT_TRUE(png);
      // The picture holds all that the viewer draws; the manifest says where
      // it lies on the frame where that is not the frame's own rectangle.
      const FrameImage& expected = *odd.picture;
      EXPECT_EQ(png->width, expected.width);
      EXPECT_EQ(png->height, expected.height);
      // True only if the picture starts at the frame's left edge and has the frame's size. The
      // three picture fields are expected in the manifest just when this is false.
      const bool ownRectangle =
          odd.pictureLeft == 0 && expected.width == odd.frame.width && expected.height == odd.frame.height;
      EXPECT_EQ(written.contains("pictureLeft"), !ownRectangle);
      if (!ownRectangle) {
        EXPECT_EQ(written["pictureLeft"], odd.pictureLeft);
        EXPECT_EQ(written["pictureWidth"], expected.width);
        EXPECT_EQ(written["pictureHeight"], expected.height);
      }
      // Compares the pixel bytes as one yes or no, so a mismatch does not print the two whole
      // buffers.
      EXPECT_TRUE(png->pixels == fixtures::rgbaOf(expected, distinctPalette()));
      EXPECT_EQ(png->indexed, written["format"] == "indexed");
    }
  }
  // Only the frame of every colour with gaps leaves no index for the gaps.
  EXPECT_EQ(manifest["entries"][0]["frames"][3]["format"], "rgba");
  EXPECT_EQ(manifest["entries"][0]["frames"][0]["compression"], "RLE");
  EXPECT_EQ(manifest["entries"][0]["frames"][2]["compression"], "Normal");
  // The two known compressions are written by name, an unknown one by its number.
  EXPECT_EQ(manifest["entries"][1]["frames"][5]["compression"], 2);
  // An entry that exists but has no frames is listed with an empty array. It is not the same as an
  // empty entry, which appears only in emptyEntries.
  EXPECT_EQ(manifest["entries"][2], nlohmann::json({{"entry", 5}, {"frames", nlohmann::json::array()}}));
  // Three listed entries and four empty ones account for the seven of the archive.
  EXPECT_EQ(manifest["entryCount"], 7);
  EXPECT_EQ(manifest["emptyEntries"], nlohmann::json({0, 2, 3, 6}));
}

bool holdsAnyFile(const std::filesystem::path& folder) {
  // With the error code a folder that is missing, or a plain file in its place, gives an empty
  // walk and so false. Directories do not count, which lets the failure tests put a folder in the
  // way of a picture and still ask for no files.
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
    if (entry.is_regular_file()) return true;
  return false;
}

TEST_F(SpritesExportTest, EveryArchiveIsExportedUnlessOneIsNamedAndOnlyTheEntriesAskedFor) {
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "export"}).status, 0);
  for (const char* name : {"QZSHAPES", "QZGUMPS", "QZFONTS"})
    EXPECT_TRUE(std::filesystem::exists(game.path() / "sprites" / (std::string(name) + ".json"))) << name;
  EXPECT_TRUE(std::filesystem::exists(game.path() / "sprites/QZFONTS/0001_00.png"));

  // Of entries 2 to 4 only 4 holds a shape, so one entry is listed. Empty entries inside the range
  // are no error.
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "export", "--archive", "shapes", "--entries", "2-4", "part"}).status, 0);
  const nlohmann::json manifest = readJson(game.path() / "part/QZSHAPES.json");
  ASSERT_EQ(manifest["entries"].size(), 1u);
  EXPECT_EQ(manifest["entries"][0]["entry"], 4);
  EXPECT_FALSE(std::filesystem::exists(game.path() / "part/QZSHAPES/0001_00.png"));
  EXPECT_TRUE(std::filesystem::exists(game.path() / "part/QZSHAPES/0004_00.png"));
  EXPECT_FALSE(std::filesystem::exists(game.path() / "part/QZGUMPS.json"));

  // Covers the other spellings as well: the option value joined by an equals sign, and a single
  // number instead of a range.
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "export", "--archive=gumps", "--entries", "0", "one"}).status, 0);
  EXPECT_EQ(readJson(game.path() / "one/QZGUMPS.json")["entries"][0]["frames"].size(), 2u);
}

TEST_F(SpritesExportTest, TheGameFolderMayBeGivenAndTheOutputIsWrittenWhereTheToolRuns) {
  GameFolder elsewhere;
  // The tool runs in one folder and reads the game from another. The relative output name has to
  // follow the first, so out must not appear in the game folder.
  const SpritesRun run =
      runSpritesIn(elsewhere.path(), {"export", "--game", game.path().string(), "--archive", "fonts", "out"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(std::filesystem::exists(elsewhere.path() / "out/QZFONTS/0001_00.png"));
  EXPECT_FALSE(std::filesystem::exists(game.path() / "out"));
  // The archive is named by the path it was opened by.
  EXPECT_EQ(run.errors, "qzgfx-sprites: " + utf8Name(game.path() / "STATIC" / "QZFONTS.FLX") +
                            ": 1 frame of 1 entry written to " + joinedName({"out", "QZFONTS"}) + ", listed in " +
                            joinedName({"out", "QZFONTS.json"}) + "\n");
}

TEST_F(SpritesExportTest, QuietSaysNothingButWhatCannotBeDrawn) {
  const SpritesRun run = runSpritesIn(game.path(), {"export", "--quiet", "--archive", "shapes"});
  EXPECT_EQ(run.status, 0);
  // The whole error text is compared, so quiet leaves the warning as its only line. A frame of
  // unknown compression is no failure either: the status stays 0.
  EXPECT_EQ(run.errors, "qzgfx-sprites: warning: " + joinedName({"STATIC", "QZSHAPES.FLX"}) +
                            " entry 4 frame 5: unknown compression type 2; listed "
                            "without a picture\n");
}

TEST(SpritesProgressTest, CountsTheEntriesDoneOfTheEntriesInAll) {
  std::ostringstream errors;
  // An interval of zero makes every finished entry due for a line. With a longer one the lines
  // would depend on the clock and could not be compared exactly.
  sprites::Progress progress(errors, false, std::chrono::seconds(0));
  progress.start(2);
  progress.entryDone();
  progress.entryDone();
  EXPECT_EQ(errors.str(), "qzgfx-sprites: 1 of 2 entries\nqzgfx-sprites: 2 of 2 entries\n");
  std::ostringstream quietErrors;
  // Quiet silences the closing report too, not only the counting.
  sprites::Progress quiet(quietErrors, true, std::chrono::seconds(0));
  quiet.start(1);
  quiet.entryDone();
  quiet.report("done");
  EXPECT_EQ(quietErrors.str(), "");
}

// One way for a command to fail: damage spoils the folder after SetUp has filled it, the arguments
// are then run, and message need only be part of what is said.
struct ExportFailure {
  const char* name;
  std::function<void(GameFolder&)> damage;
  std::vector<std::string> arguments;
  std::string message;
};

// GoogleTest finds this by argument type when it prints a parameter, and shows the name instead of
// the raw bytes of the struct.
void PrintTo(const ExportFailure& failure, std::ostream* out) { *out << failure.name; }

// The fixture base supplies the game folder and its SetUp, the second base supplies GetParam.
class SpritesExportFailureTest : public SpritesExportTest, public ::testing::WithParamInterface<ExportFailure> {};

TEST_P(SpritesExportFailureTest, SaysWhyAndLeavesNoFile) {
  // Has to come before the run and after SetUp, as the cases remove or replace files that SetUp
  // wrote.
  GetParam().damage(game);
  const SpritesRun run = runSpritesIn(game.path(), GetParam().arguments);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find(GetParam().message), std::string::npos) << run.errors;
  // Holds even where files were written before the failure: the run must take them away again.
  EXPECT_FALSE(holdsAnyFile(game.path() / "sprites"));
}

void removeFile(GameFolder& game, const char* name) { std::filesystem::remove(game.path() / name); }

// In the MissingArchive case the shapes archive is intact and would be exported, yet nothing of it
// may remain. The last argument names each test after its case, so a case name must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Failures, SpritesExportFailureTest,
    ::testing::Values(
        ExportFailure{"MissingArchive",
                      [](GameFolder& game) { removeFile(game, "STATIC/QZGUMPS.FLX"); },
                      {"export"},
                      "qzgfx-sprites: STATIC\\QZGUMPS.FLX not found in the current folder; run it in the game's "
                      "folder or give --game DIR\n"},
        ExportFailure{"MissingPalette",
                      [](GameFolder& game) { removeFile(game, "STATIC/QZPAL.PAL"); },
                      {"export"},
                      "STATIC\\QZPAL.PAL not found"},
        ExportFailure{"OutputIsAFile",
                      [](GameFolder& game) { game.writeFile("sprites", {1}); },
                      {"export"},
                      "qzgfx-sprites: cannot make the folder sprites: "},
        // Entry 1 is written before the folder in the way of entry 4's first picture stops the run.
        ExportFailure{
            "PictureCannotBeWritten",
            [](GameFolder& game) { std::filesystem::create_directories(game.path() / "sprites/QZSHAPES/0004_00.png"); },
            {"export", "--force", "--archive", "shapes"},
            "cannot write " + joinedName({"sprites", "QZSHAPES", "0004_00.png"})},
        ExportFailure{"EntriesBeyondTheArchive",
                      [](GameFolder&) {},
                      {"export", "--archive", "shapes", "--entries", "50-60"},
                      "qzgfx-sprites: " + joinedName({"STATIC", "QZSHAPES.FLX"}) +
                          " holds entries 0 to 6; --entries 50-60 names none of them\n"},
        ExportFailure{"SheetOfNoFrames",
                      [](GameFolder& game) { game.writeArchive("QZFONTS.FLX", {std::nullopt}); },
                      {"sheet", "--archive", "fonts", "sprites/fonts.png"},
                      joinedName({"STATIC", "QZFONTS.FLX"}) + " holds no frame to show"}),
    [](const ::testing::TestParamInfo<ExportFailure>& info) { return info.param.name; });

TEST_F(SpritesExportTest, AFailedExportTakesAwayOnlyTheFilesItMade) {
  // Stands for a file of the user's that was there before the run. Its name is that of the first
  // picture the export writes.
  game.writeFile("sprites/QZSHAPES/0001_00.png", {1, 2, 3});
  // A folder under a picture's name makes writing entry 4 fail after entry 1 has been written.
  std::filesystem::create_directories(game.path() / "sprites/QZSHAPES/0004_00.png");
  // Without --force the picture already there would count as an earlier export, and the run would
  // be refused before it wrote anything.
  const SpritesRun run = runSpritesIn(game.path(), {"export", "--force", "--archive", "shapes"});
  EXPECT_EQ(run.status, 1);
  // The user's file was written over before the run stopped, and stays.
  EXPECT_TRUE(std::filesystem::is_regular_file(game.path() / "sprites/QZSHAPES/0001_00.png"));
  // This picture was made by the failed run itself and so has to be gone, unlike 0001_00.png,
  // which existed before.
  EXPECT_FALSE(std::filesystem::exists(game.path() / "sprites/QZSHAPES/0001_01.png"));
  EXPECT_TRUE(std::filesystem::is_directory(game.path() / "sprites/QZSHAPES/0004_00.png"));
}

// Edits made to an export are the user's: another export into the same
// folder leaves them unless told to replace them.
TEST_F(SpritesExportTest, ExportingAgainLeavesTheEditsOfAnExportUnlessForced) {
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "export", "--archive", "shapes"}).status, 0);
  // Short contents that no export would write, so that an untouched file can be told from a
  // rewritten one by its bytes.
  game.writeFile("sprites/QZSHAPES.json", {'{', '}'});
  game.writeFile("sprites/QZSHAPES/0001_00.png", {7});
  const SpritesRun again = runSpritesIn(game.path(), {"-q", "export", "--archive", "shapes"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.errors, "qzgfx-sprites: sprites already holds an export of " +
                              joinedName({"STATIC", "QZSHAPES.FLX"}) + " (" + joinedName({"sprites", "QZSHAPES.json"}) +
                              "); give --force to replace it, and any edits made to it, or export to another folder\n");
  EXPECT_EQ(game.readFile("sprites/QZSHAPES.json"), (std::vector<std::uint8_t>{'{', '}'}));
  EXPECT_EQ(game.readFile("sprites/QZSHAPES/0001_00.png"), std::vector<std::uint8_t>{7});

  // Pictures alone are an export too; another archive may go beside it.
  std::filesystem::remove(game.path() / "sprites/QZSHAPES.json");
  // Searches only up to the first digit of the entry number, so the test does not depend on which
  // of the pictures left the message names.
  EXPECT_NE(runSpritesIn(game.path(), {"-q", "export", "--archive", "shapes"})
                .errors.find(joinedName({"(sprites", "QZSHAPES", "0"})),
            std::string::npos);
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "export", "--archive", "gumps"}).status, 0);

  const SpritesRun forced = runSpritesIn(game.path(), {"-q", "export", "--force", "--archive", "shapes"});
  EXPECT_EQ(forced.status, 0) << forced.errors;
  EXPECT_EQ(readJson(game.path() / "sprites/QZSHAPES.json")["entryCount"], 7);
  // The edit is gone after a forced export, which is the other half of the rule: --force replaces
  // edits as well.
  EXPECT_NE(game.readFile("sprites/QZSHAPES/0001_00.png"), std::vector<std::uint8_t>{7});
}

// Rows that start one after another inside one run of bytes each draw a
// row of their own: stored apart again they need far more than a frame's
// 64 KiB. The export writes the picture, and says that an import would not
// bring the frame back.
TEST_F(SpritesExportTest, AFrameThatAnImportCannotBuildAgainIsMarkedAndTheExportSaysSo) {
  constexpr int kWidth = 8000;
  std::vector<std::uint8_t> bytes(10000);
  // The standard fixes the sequence of this generator, so seed 3 gives the same bytes on any
  // platform and the test is repeatable.
  std::minstd_rand random(3);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  EncodedFrame overlapping{0, kWidth, 200, 0, 0, {bytes}};
  // All 10000 bytes belong to the first row and the other 199 are empty. The row starts written
  // below are what make the others draw from the first row's bytes.
  overlapping.rows.resize(200);
  BuiltArchive built = buildArchive({EncodedShape{{overlapping}}, fixtures::countingShape(1, 40)});
  // The frame offset counts from the start of its entry and the entry offset from the start of the
  // archive, so their sum is the place of the record in the file.
  const std::size_t record = built.layout.entries[0].offset + built.layout.entries[0].frameOffsets[0];
  // Overwrites the two-byte row starts, which begin 18 bytes into the record. Row 0 gets 400 and
  // row 199 gets 400 + 995 = 1395, so neighbouring rows start 5 bytes apart and overlap almost
  // entirely, while each is 8000 pixels wide.
  for (std::size_t row = 0; row < 200; ++row) putUInt16(built.bytes, record + 18 + 2 * row, 400 + 5 * row);
  game.writeFile("STATIC/QZSHAPES.FLX", built.bytes);

  const SpritesRun run = runSpritesIn(game.path(), {"-q", "export", "--archive", "shapes"});
  // Status 3 lies between success and failure: the files were written and stay, but an import
  // would not give the same archive.
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.errors.find("qzgfx-sprites: warning: " + joinedName({"STATIC", "QZSHAPES.FLX"}) +
                            " entry 0 frame 0: an import of it would not "
                            "draw it as the archive does: the frame needs "),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("qzgfx-sprites: 1 frame cannot be imported back exactly; the manifest marks it with "
                            "\"notCarried\"\n"),
            std::string::npos)
      << run.errors;
  const nlohmann::json manifest = readJson(game.path() / "sprites/QZSHAPES.json");
  EXPECT_TRUE(manifest["entries"][0]["frames"][0]["notCarried"].is_string());
  // The mark belongs to single frames, so the sound frame in the next entry must not carry it.
  EXPECT_FALSE(manifest["entries"][1]["frames"][0].contains("notCarried"));
  EXPECT_TRUE(std::filesystem::exists(game.path() / "sprites/QZSHAPES/0000_00.png"));
  EXPECT_NE(runSpritesIn(game.path(), {"-q", "import", "sprites/QZSHAPES.json", "rebuilt.FLX"}).status, 0);
}

// Every file below a folder, by its path there.
std::map<std::string, std::vector<std::uint8_t>> filesBelow(const std::filesystem::path& folder) {
  // Keys are paths relative to the folder and kept sorted, so two exports in folders of different
  // names compare equal whatever order the file system lists them in.
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path().lexically_relative(folder).string()] = fileBytes(entry.path());
  return files;
}

// What the export says, less the progress lines, which come by the clock.
std::string withoutProgress(const std::string& errors) {
  // Drops a line that has both " of " and " entries" but not "written". So "1 of 2 entries" goes,
  // while the closing line that tells how many frames of how many entries were written stays.
  std::istringstream lines(errors);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (line.find(" entries") == std::string::npos || line.find(" of ") == std::string::npos ||
        line.find("written") != std::string::npos)
      kept += line + '\n';
  return kept;
}

// However many threads encode the pictures, the export writes the same
// files, byte for byte, and says the same: on archives of every kind of
// frame, of records shared across entries, of frames it cannot carry back,
// and of many sprites.
TEST(SpritesExportThreadsTest, ManyJobsWriteWhatOneJobWrites) {
  // The damaged archives are joined by 120 game-sized sprites, which give several threads enough
  // to do, and by the odd frames used elsewhere here.
  std::vector<fixtures::DamagedArchive> archives = fixtures::damagedArchives();
  archives.push_back({"Sprites", buildArchive(fixtures::gameSizedShapes(120, 7)).bytes, distinctPalette()});
  archives.push_back({"Odd", buildArchive(fixtures::oddEntries()).bytes, distinctPalette()});
  for (const fixtures::DamagedArchive& archive : archives) {
    SCOPED_TRACE(archive.name);
    GameFolder game;
    game.writePalette(archive.palette);
    game.writeFile("STATIC/QZSHAPES.FLX", archive.bytes);
    const SpritesRun one = runSpritesIn(game.path(), {"export", "--archive", "shapes", "--jobs", "1", "one"});
    const SpritesRun many = runSpritesIn(game.path(), {"export", "--archive", "shapes", "--jobs", "8", "many"});
    ASSERT_EQ(many.status, one.status) << many.errors;
    // Status 1 would mean that the export failed, and two failures that agree would prove nothing.
    // Statuses 3 and 4 are let through, as files are still written.
    ASSERT_NE(one.status, 1) << one.errors;
    const auto oneFiles = filesBelow(game.path() / "one");
    // More than one file means that pictures were written beside the manifest, so the comparison
    // is not one of nearly empty folders.
    EXPECT_GT(oneFiles.size(), 1u);
    EXPECT_TRUE(filesBelow(game.path() / "many") == oneFiles);
    std::string manyErrors = withoutProgress(many.errors);
    // The messages name the output folder, the one thing in which the two runs may differ. The
    // replacement does not contain "many", so searching on from the same place comes to an end.
    for (std::size_t at = manyErrors.find("many"); at != std::string::npos; at = manyErrors.find("many", at))
      manyErrors.replace(at, 4, "one");
    EXPECT_EQ(manyErrors, withoutProgress(one.errors));
  }
}

// Arguments that must be turned down, with a part of the message that tells why.
struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* message;
};

void PrintTo(const UsageCase& usage, std::ostream* out) { *out << usage.name; }

class SpritesUsageTest : public SpritesExportTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(SpritesUsageTest, ArgumentsThatDoNotFitAreRefusedWithTheUsage) {
  // The game folder is complete here, so the arguments alone are the cause of the refusal.
  const SpritesRun run = runSpritesIn(game.path(), GetParam().arguments);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find(GetParam().message), std::string::npos) << run.errors;
  // The refusal comes before the default output folder is made.
  EXPECT_FALSE(std::filesystem::exists(game.path() / "sprites"));
}

// Several cases stand just outside a limit: entry 2048 where 2047 is the last, 0 jobs, scale 0 for
// a sheet and 9 for an animation. Others give words such as nan or inf, which parse as numbers but
// must still be refused.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SpritesUsageTest,
    ::testing::Values(UsageCase{"NoCommand", {}, "Usage: qzgfx-sprites"},
                      UsageCase{"UnknownCommand", {"unpack"}, "A subcommand is required"},
                      UsageCase{"UnknownArchive", {"export", "--archive", "trees"}, "trees"},
                      UsageCase{"EntriesBackwards", {"export", "--entries", "9-3"}, "--entries takes N or N-M"},
                      UsageCase{"EntriesNotANumber", {"export", "--entries", "five"}, "not 'five'"},
                      UsageCase{"EntryPastTheTable", {"export", "--entries", "2048"}, "from 0 to 2047"},
                      UsageCase{"NoJobs", {"export", "--jobs", "0"}, "--jobs"},
                      UsageCase{"AnimationWithoutItsFolder", {"anim"}, "OUT is required"},
                      UsageCase{"AnimationTooSlow", {"anim", "--fps", "0.5", "out"}, "--fps"},
                      UsageCase{"AnimationTooFast", {"anim", "--fps", "60", "out"}, "--fps"},
                      // No number at all, for which every comparison is false.
                      UsageCase{"AnimationAtNotANumber", {"anim", "--fps", "nan", "out"}, "--fps"},
                      UsageCase{"AnimationAtInfinity", {"anim", "--fps", "inf", "out"}, "--fps"},
                      UsageCase{"AnimationAtMinusInfinity", {"anim", "--fps", "-infinity", "out"}, "--fps"},
                      UsageCase{"AnimationScaleNotANumber", {"anim", "--scale", "nan", "out"}, "--scale"},
                      UsageCase{"SheetScaleInfinite", {"sheet", "--scale", "inf", "s.png"}, "--scale"},
                      UsageCase{"JobsNotANumber", {"export", "--jobs", "NaN"}, "--jobs"},
                      UsageCase{"AnimationTooLarge", {"anim", "--scale", "9", "out"}, "--scale"},
                      UsageCase{"SheetTooLarge", {"sheet", "--scale", "0", "s.png"}, "--scale"},
                      UsageCase{"SheetWithoutItsFile", {"sheet"}, "Usage: qzgfx-sprites sheet"},
                      UsageCase{"SheetOfAllArchives", {"sheet", "--archive", "all", "s.png"}, "all"},
                      UsageCase{"ImportWithoutTheArchive", {"import", "sprites/QZSHAPES.json"}, "OUT.FLX"},
                      UsageCase{"SheetUnderAGifName",
                                {"sheet", "shapes.gif"},
                                "sheet writes a PNG picture; OUT.png must end in .png (or be - for standard output), "
                                "not 'shapes.gif'"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

TEST_F(SpritesExportTest, HelpAndVersionAreWritten) {
  const SpritesRun help = runSpritesIn(game.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* command : {"export", "sheet", "anim", "import"})
    EXPECT_NE(help.output.find(command), std::string::npos);
  // Help asked for after a command is that command's own and lists its options, whereas the
  // general help has to name the commands.
  const SpritesRun exportHelp = runSpritesIn(game.path(), {"export", "-h"});
  EXPECT_NE(exportHelp.output.find("--entries N-M"), std::string::npos) << exportHelp.output;
  EXPECT_EQ(runSpritesIn(game.path(), {"--version"}).output, "qzgfx-sprites 1.0\n");
}

}  // namespace
}  // namespace qzgfx

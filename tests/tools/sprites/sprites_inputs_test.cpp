// qzgfx-sprites given inputs that are not what their names claim: a named
// pipe that nobody writes, a file far larger than any picture, each where a
// picture, the manifest or the game's palette should be. Each is refused at
// once for what it is, without waiting on it or reading it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "odd_archive.h"
#include "sprites_fixture.h"
#include "support/child_process.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::ChildProcess;
using fixtures::Command;
using fixtures::GameFolder;
using fixtures::runSpritesIn;
using fixtures::SpritesRun;

constexpr auto kRunLimit = std::chrono::seconds(60);

class SpritesInputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.writePalette(fixtures::distinctPalette());
    game.writeArchive("QZSHAPES.FLX", fixtures::oddEntries());
    ASSERT_EQ(runSpritesIn(game.path(), {"-q", "export", "--archive", "shapes"}).status, 0);
  }

  // A named pipe in place of a file, which nobody ever writes.
  void pipeAt(const std::string& name) {
    std::filesystem::remove(game.path() / name);
    ASSERT_EQ(::mkfifo((game.path() / name).c_str(), 0600), 0);
  }

  // The tool run as a program, which must end by itself; what it said.
  std::string runEnding(const std::vector<std::string>& arguments, int status) {
    ChildProcess run(Command{QZGFX_SPRITES_BINARY, arguments, game.path(), {}, {{2, game.path() / "said.txt"}}});
    EXPECT_EQ(run.exitStatus(kRunLimit), status) << "it did not end by itself with " << status;
    return fixtures::readText(game.path() / "said.txt");
  }

  GameFolder game;
};

TEST_F(SpritesInputsTest, APipeInPlaceOfAPictureIsNeverWaitedOn) {
  pipeAt("sprites/QZSHAPES/0001_00.png");
  EXPECT_EQ(runEnding({"-q", "import", "sprites/QZSHAPES.json", "rebuilt.FLX"}, 1),
            "qzgfx-sprites: sprites/QZSHAPES.json: entry 1, frame 0 (QZSHAPES/0001_00.png): cannot read "
            "sprites/QZSHAPES/0001_00.png as a PNG picture: it is not there, not a file that may be read, larger than "
            "a frame's picture can be, or not a PNG\n");
  EXPECT_FALSE(std::filesystem::exists(game.path() / "rebuilt.FLX"));
}

TEST_F(SpritesInputsTest, APipeInPlaceOfTheManifestIsNeverWaitedOn) {
  pipeAt("sprites/QZSHAPES.json");
  EXPECT_EQ(runEnding({"-q", "import", "sprites/QZSHAPES.json", "rebuilt.FLX"}, 1),
            "qzgfx-sprites: cannot read sprites/QZSHAPES.json: it is not a regular file\n");
}

// The game's files are looked for among regular files alone.
TEST_F(SpritesInputsTest, APipeInPlaceOfTheGamesPaletteIsNeverWaitedOn) {
  pipeAt("STATIC/QZPAL.PAL");
  EXPECT_EQ(runEnding({"-q", "export", "--archive", "shapes", "again"}, 1),
            "qzgfx-sprites: STATIC\\QZPAL.PAL not found in the current folder; run it in the game's folder or give "
            "--game DIR\n");
}

// A sparse file claims a size that no picture of a frame can reach: it is
// refused by its size, before any of it is read into memory.
TEST_F(SpritesInputsTest, AFileLargerThanAnyPictureIsRefusedBeforeItIsRead) {
  for (const std::uintmax_t size : {std::uintmax_t{3} << 30, std::uintmax_t{100} << 30}) {
    SCOPED_TRACE(size);
    std::filesystem::resize_file(game.path() / "sprites/QZSHAPES/0001_00.png", size);
    const SpritesRun run = runSpritesIn(game.path(), {"-q", "import", "sprites/QZSHAPES.json", "rebuilt.FLX"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("cannot read sprites/QZSHAPES/0001_00.png as a PNG picture"), std::string::npos)
        << run.errors;
  }
}

}  // namespace
}  // namespace qzgfx

// qzgfx-sprites run as a program and stopped part way: by a failure, by a
// signal, by being killed, and with its output folder moved away and a link
// put in its place. A named pipe at one of the run's output names holds the
// run there, so that what happens meanwhile happens while the run is under
// way, between outputs it wrote and outputs it is still to write.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sprites_fixture.h"
#include "support/child_process.h"
#include "support/game_folder.h"
#include "support/sprite_art.h"

namespace qzgfx {
namespace {

using fixtures::ChildProcess;
using fixtures::Command;
using fixtures::GameFolder;
using fixtures::runSpritesIn;
using fixtures::SpritesRun;

constexpr auto kRunLimit = std::chrono::seconds(120);
// A pipe holds this much; an output larger than twice as much waits in it.
constexpr int kPipeBytes = 4096;

// What stands below a folder, links not followed: each regular file with
// its bytes, and each other thing by its kind (a folder, a pipe, a link and
// where it leads).
using Contents = std::map<std::string, std::vector<std::uint8_t>>;

Contents contentsOf(const std::filesystem::path& folder) {
  Contents contents;
  std::error_code error;
  for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
       entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    const std::string name = entry->path().lexically_relative(folder).string();
    const auto status = entry->symlink_status(error);
    if (std::filesystem::is_symlink(status)) {
      const std::string target = std::filesystem::read_symlink(entry->path(), error).string();
      contents[name] = {target.begin(), target.end()};
      contents[name].insert(contents[name].begin(), 'L');
    } else if (std::filesystem::is_regular_file(status)) {
      contents[name] = fixtures::fileBytes(entry->path());
    } else {
      contents[name] = {std::filesystem::is_directory(status) ? std::uint8_t{'D'} : std::uint8_t{'P'}};
    }
  }
  return contents;
}

// The names below a folder that a run of the tool keeps only while it runs.
std::vector<std::string> leftOfARun(const std::filesystem::path& folder) {
  std::vector<std::string> left;
  for (const auto& [name, bytes] : contentsOf(folder)) {
    for (const char* ending : {".part", ".kept", "-unfinished"})
      if (name.find(ending) != std::string::npos) left.push_back(name);
  }
  return left;
}

// A named pipe at a name a run writes, whose reading end is open with room
// for one page: a run that writes more than that waits in the middle of its
// write until the test reads on.
class HeldPipe {
 public:
  explicit HeldPipe(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    if (::mkfifo(path.c_str(), 0600) != 0) return;
    reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader_ >= 0) ::fcntl(reader_, F_SETPIPE_SZ, kPipeBytes);
  }
  HeldPipe(const HeldPipe&) = delete;
  HeldPipe& operator=(const HeldPipe&) = delete;
  ~HeldPipe() {
    if (reader_ >= 0) ::close(reader_);
  }

  bool made() const { return reader_ >= 0; }

  // Whether the program came to the pipe and waits with the pipe full.
  bool writerWaits(ChildProcess& program) {
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    while (program.running() && std::chrono::steady_clock::now() < deadline) {
      int pending = 0;
      if (::ioctl(reader_, FIONREAD, &pending) == 0 && pending >= kPipeBytes) return true;
      pollfd waiting{reader_, POLLIN, 0};
      ::poll(&waiting, 1, 10);
    }
    return false;
  }

  // Reads what the writer sends until it lets go of the pipe.
  void drain() {
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    std::vector<char> bytes(65536);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd waiting{reader_, POLLIN, 0};
      ::poll(&waiting, 1, 100);
      const ssize_t got = ::read(reader_, bytes.data(), bytes.size());
      if (got == 0) return;
    }
  }

 private:
  int reader_ = -1;
};

// The shapes of a game, with a few of many colours here and there whose
// pictures are too large for the pipe.
std::vector<EncodedEntry> gameShapes(int shapeCount, std::uint32_t seed) {
  std::vector<EncodedEntry> entries = fixtures::gameSizedShapes(shapeCount, seed);
  std::minstd_rand random(seed);
  for (const std::size_t at : {entries.size() / 3, entries.size() / 2, 2 * entries.size() / 3}) {
    EncodedShape noisy;
    for (int frame = 0; frame < 2; ++frame) {
      FrameImage image(100, 100);
      for (int& pixel : image.pixels) pixel = static_cast<int>(random() % 256);
      noisy.frames.push_back(encodeFrame(image, Compression::Normal, 50, 90));
    }
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), noisy);
  }
  return entries;
}

// One of the tool's commands that writes many files into a folder, and its
// arguments for an output folder.
struct RunCase {
  const char* name;
  std::function<std::vector<std::string>(const std::string& folder)> arguments;
  // What the next run says of a folder that a killed run left, unless forced.
  std::string unfinished;
  // Whether that run goes ahead of itself.
  bool goesAhead = false;
};

void PrintTo(const RunCase& run, std::ostream* out) { *out << run.name; }

std::vector<RunCase> runCases() {
  return {
      {"Export",
       [](const std::string& folder) {
         return std::vector<std::string>{"-q", "export", "--archive", "shapes", "--jobs", "1", "--force", folder};
       },
       "holds an unfinished export of " + fixtures::joinedName({"STATIC", "QZSHAPES.FLX"})},
      {"Animations",
       [](const std::string& folder) {
         return std::vector<std::string>{"-q", "anim", "--jobs", "1", "--force", folder};
       },
       "holds unfinished animations of " + fixtures::joinedName({"STATIC", "QZSHAPES.FLX"})},
      {"ContactSheet",
       [](const std::string& folder) {
         return std::vector<std::string>{"-q", "sheet", "--scale", "4", "--jobs", "1", folder + "/sheet.png"};
       },
       "a contact sheet that was stopped before it was done left its pages partly written", true},
  };
}

// Without --force, as a user runs it again.
std::vector<std::string> unforced(std::vector<std::string> arguments) {
  arguments.erase(std::remove(arguments.begin(), arguments.end(), "--force"), arguments.end());
  return arguments;
}

// A game whose earlier archive a command wrote into "out", before the
// archive was changed: another run of the command there replaces most of
// what the first wrote, and adds to it.
class StoppedRunTest : public ::testing::TestWithParam<RunCase> {
 protected:
  void SetUp() override {
    game.writePalette(fixtures::distinctPalette());
    game.writeArchive("QZSHAPES.FLX", gameShapes(30, 1));
    std::filesystem::create_directories(game.path() / "out");
    ASSERT_EQ(runSpritesIn(game.path(), GetParam().arguments("out")).status, 0);
    game.writeArchive("QZSHAPES.FLX", gameShapes(32, 2));
    // What the changed archive makes, for the name of an output halfway
    // through the run that is too large for the pipe.
    std::filesystem::create_directories(game.path() / "fresh");
    ASSERT_EQ(runSpritesIn(game.path(), GetParam().arguments("fresh")).status, 0);
    fresh = contentsOf(game.path() / "fresh");
    std::vector<std::string> large;
    for (const auto& [name, bytes] : fresh)
      if (bytes.size() > 2 * kPipeBytes && !name.ends_with(".json")) large.push_back(name);
    ASSERT_GE(large.size(), 2u);
    held = large[large.size() / 2];
  }

  ChildProcess start(const std::vector<std::string>& arguments) {
    return ChildProcess(Command{QZGFX_SPRITES_BINARY, arguments, game.path()});
  }

  GameFolder game;
  Contents fresh;
  std::string held;
};

// The run stops where the signal finds it, takes back what it wrote and
// puts back what it replaced, and ends as the signal ends a program.
TEST_P(StoppedRunTest, ASignalLeavesTheOutputAsItWas) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    HeldPipe pipe(game.path() / "out" / held);
    ASSERT_TRUE(pipe.made());
    const Contents before = contentsOf(game.path() / "out");
    ChildProcess run = start(GetParam().arguments("out"));
    ASSERT_TRUE(pipe.writerWaits(run));
    run.send(signal);
    pipe.drain();
    EXPECT_EQ(run.endingSignal(kRunLimit), signal);
    EXPECT_TRUE(contentsOf(game.path() / "out") == before);
    EXPECT_EQ(leftOfARun(game.path()), std::vector<std::string>{});
  }
}

// A run killed part way can take nothing back: the next run knows the
// folder for what it is, and a forced one writes it whole.
TEST_P(StoppedRunTest, AFolderThatAKilledRunLeftIsKnownForWhatItIs) {
  {
    HeldPipe pipe(game.path() / "out" / held);
    ASSERT_TRUE(pipe.made());
    ChildProcess run = start(GetParam().arguments("out"));
    ASSERT_TRUE(pipe.writerWaits(run));
    run.send(SIGKILL);
    pipe.drain();
    EXPECT_EQ(run.endingSignal(kRunLimit), SIGKILL);
  }
  std::filesystem::remove(game.path() / "out" / held);
  const SpritesRun again = runSpritesIn(game.path(), unforced(GetParam().arguments("out")));
  EXPECT_NE(again.errors.find(GetParam().unfinished), std::string::npos) << again.errors;
  if (!GetParam().goesAhead) {
    EXPECT_EQ(again.status, 1);
    const SpritesRun forced = runSpritesIn(game.path(), GetParam().arguments("out"));
    EXPECT_EQ(forced.status, 0) << forced.errors;
  } else {
    EXPECT_EQ(again.status, 0);
  }
  EXPECT_EQ(leftOfARun(game.path()), std::vector<std::string>{});
  Contents written = contentsOf(game.path() / "out");
  for (const auto& [name, bytes] : fresh) EXPECT_TRUE(written[name] == bytes) << name;
}

INSTANTIATE_TEST_SUITE_P(Commands, StoppedRunTest, ::testing::ValuesIn(runCases()),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

class SwappedFolderTest : public StoppedRunTest {};

// The picture folder of a running export is moved away and a link to
// another folder put in its place; the export fails later on. It wrote
// only into the folder it opened, and takes back only there.
TEST_P(SwappedFolderTest, AFolderMovedAwayDuringARunKeepsTheRunAndALinkInItsPlaceChangesNothing) {
  const std::filesystem::path out = game.path() / "out";
  // The last picture of the run cannot be written, so that it fails after the move.
  const std::string last = std::prev(fresh.end())->first;
  std::filesystem::remove(out / last);
  std::filesystem::create_directory(out / last);
  HeldPipe pipe(out / held);
  ASSERT_TRUE(pipe.made());
  const Contents before = contentsOf(out);
  // Another folder with files of the pictures' names.
  std::filesystem::create_directory(game.path() / "other");
  for (const auto& [name, bytes] : before)
    if (name.rfind("QZSHAPES/", 0) == 0 && bytes.size() > 1) game.writeFile("other/" + name.substr(9), bytes);
  const Contents other = contentsOf(game.path() / "other");
  ASSERT_GT(other.size(), 100u);

  ChildProcess run = start(GetParam().arguments("out"));
  ASSERT_TRUE(pipe.writerWaits(run));
  std::filesystem::rename(out / "QZSHAPES", out / "moved");
  std::filesystem::create_directory_symlink(game.path() / "other", out / "QZSHAPES");
  pipe.drain();
  EXPECT_EQ(run.exitStatus(kRunLimit), 1);

  EXPECT_TRUE(contentsOf(game.path() / "other") == other);
  Contents after = contentsOf(out);
  Contents expected;
  for (const auto& [name, bytes] : before)
    expected[name.rfind("QZSHAPES/", 0) == 0 ? "moved/" + name.substr(9) : name] = bytes;
  expected["moved"] = expected["QZSHAPES"];
  const std::string link = (game.path() / "other").string();
  expected["QZSHAPES"] = {'L'};
  expected["QZSHAPES"].insert(expected["QZSHAPES"].end(), link.begin(), link.end());
  EXPECT_TRUE(after == expected);
  EXPECT_EQ(leftOfARun(game.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Export, SwappedFolderTest, ::testing::Values(runCases()[0]),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

// A forced export over an earlier export of another archive whose last
// step, the manifest, fails as on a full disk: every picture it replaced
// is put back, so that the folder is the earlier export again.
TEST(FailedRunTest, AnExportWhoseManifestCannotBeWrittenPutsBackWhatItReplaced) {
  GameFolder game;
  game.writePalette(fixtures::distinctPalette());
  game.writeArchive("QZSHAPES.FLX", fixtures::gameSizedShapes(60, 1));
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "export", "--archive", "shapes", "out"}).status, 0);
  game.writeArchive("QZSHAPES.FLX", fixtures::gameSizedShapes(60, 2));
  const Contents before = contentsOf(game.path() / "out");
  ASSERT_GT(before.at("QZSHAPES.json").size(), 65536u);
  for (const auto& [name, bytes] : before) {
    if (name != "QZSHAPES.json") {
      ASSERT_LT(bytes.size(), 32768u) << name;
    }
  }
  // Files of at most 64 blocks (32 KiB, or 64 where a block is 1024
  // bytes), where a longer write fails as a full disk fails it.
  ChildProcess run(Command{
      "/bin/sh",
      {"-c", "trap '' XFSZ; ulimit -f 64; exec \"$0\" -q export --archive shapes --force out", QZGFX_SPRITES_BINARY},
      game.path(),
      {},
      {{2, game.path() / "errors.txt"}}});
  EXPECT_EQ(run.exitStatus(kRunLimit), 1);
  EXPECT_EQ(fixtures::readText(game.path() / "errors.txt"), "qzgfx-sprites: cannot write out/QZSHAPES.json\n");
  EXPECT_TRUE(contentsOf(game.path() / "out") == before);
  EXPECT_EQ(leftOfARun(game.path()), std::vector<std::string>{});
}

// The same with the failure halfway, at a picture, and on several threads.
TEST(FailedRunTest, AnExportThatFailsHalfwayPutsBackWhatItReplaced) {
  GameFolder game;
  game.writePalette(fixtures::distinctPalette());
  game.writeArchive("QZSHAPES.FLX", fixtures::gameSizedShapes(30, 1));
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "export", "--archive", "shapes", "out"}).status, 0);
  game.writeArchive("QZSHAPES.FLX", fixtures::gameSizedShapes(32, 2));
  std::filesystem::remove(game.path() / "out/QZSHAPES/0020_00.png");
  std::filesystem::create_directory(game.path() / "out/QZSHAPES/0020_00.png");
  const Contents before = contentsOf(game.path() / "out");
  for (const char* jobs : {"1", "8"}) {
    const SpritesRun run =
        runSpritesIn(game.path(), {"-q", "export", "--archive", "shapes", "--force", "--jobs", jobs, "out"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "qzgfx-sprites: cannot write out/QZSHAPES/0020_00.png\n");
    EXPECT_TRUE(contentsOf(game.path() / "out") == before) << jobs;
    EXPECT_EQ(leftOfARun(game.path()), std::vector<std::string>{});
  }
}

// An import over an earlier archive whose write fails part way, as on a
// full disk: the earlier archive stays as it was, and nothing else is left.
TEST(FailedRunTest, AnImportThatCannotWriteItsArchiveLeavesTheEarlierOneAsItWas) {
  GameFolder game;
  game.writePalette(fixtures::distinctPalette());
  game.writeArchive("QZSHAPES.FLX", fixtures::gameSizedShapes(30, 1));
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "export", "--archive", "shapes", "out"}).status, 0);
  const std::vector<std::uint8_t> earlier(100, 7);
  game.writeFile("rebuilt.FLX", earlier);
  const Contents before = contentsOf(game.path());
  ASSERT_GT(std::filesystem::file_size(game.path() / "STATIC/QZSHAPES.FLX"), 65536u);
  // Files of at most 64 blocks, as in the export's test above.
  ChildProcess run(Command{
      "/bin/sh",
      {"-c", "trap '' XFSZ; ulimit -f 64; exec \"$0\" -q import out/QZSHAPES.json rebuilt.FLX", QZGFX_SPRITES_BINARY},
      game.path(),
      {},
      {{2, game.path() / "out/errors.txt"}}});
  EXPECT_EQ(run.exitStatus(kRunLimit), 1);
  EXPECT_EQ(fixtures::readText(game.path() / "out/errors.txt"), "qzgfx-sprites: cannot write rebuilt.FLX\n");
  std::filesystem::remove(game.path() / "out/errors.txt");
  EXPECT_TRUE(contentsOf(game.path()) == before);
  EXPECT_EQ(leftOfARun(game.path()), std::vector<std::string>{});
}

// Into a folder that was not there, which the run makes, and which goes
// again with what the run wrote.
TEST(FailedRunTest, ASignalDuringAnExportIntoANewFolderTakesTheFolderAway) {
  GameFolder game;
  game.writePalette(fixtures::distinctPalette());
  game.writeArchive("QZSHAPES.FLX", fixtures::gameSizedShapes(600, 3));
  ChildProcess run(
      Command{QZGFX_SPRITES_BINARY, {"-q", "export", "--archive", "shapes", "--jobs", "1", "new/out"}, game.path()});
  const std::filesystem::path pictures = game.path() / "new/out/QZSHAPES";
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  std::error_code error;
  while (run.running() && std::chrono::steady_clock::now() < deadline &&
         std::filesystem::directory_iterator(pictures, error) == std::filesystem::directory_iterator())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(run.running()) << "the export ended before it was signalled";
  run.send(SIGTERM);
  EXPECT_EQ(run.endingSignal(kRunLimit), SIGTERM);
  EXPECT_FALSE(std::filesystem::exists(game.path() / "new"));
  EXPECT_EQ(leftOfARun(game.path()), std::vector<std::string>{});
}

// A picture folder on another file system than its export's folder (a link
// to a folder in memory): what a failed forced export replaced there is
// kept beside it, and put back.
TEST(FailedRunTest, WhatAFailedRunReplacedOnAnotherFileSystemIsPutBack) {
  GameFolder game;
  struct stat here {};
  struct stat memory {};
  if (::stat(game.path().c_str(), &here) != 0 || ::stat("/dev/shm", &memory) != 0 || here.st_dev == memory.st_dev)
    GTEST_SKIP() << "no file system in memory beside the test's folder";
  GameFolder inMemory;
  const std::filesystem::path pictures = std::filesystem::path("/dev/shm") / inMemory.path().filename();
  std::filesystem::create_directory(pictures);
  game.writePalette(fixtures::distinctPalette());
  game.writeArchive("QZSHAPES.FLX", fixtures::gameSizedShapes(10, 1));
  std::filesystem::create_directory(game.path() / "out");
  std::filesystem::create_directory_symlink(pictures, game.path() / "out/QZSHAPES");
  ASSERT_EQ(runSpritesIn(game.path(), {"-q", "export", "--archive", "shapes", "--force", "out"}).status, 0);
  game.writeArchive("QZSHAPES.FLX", fixtures::gameSizedShapes(10, 2));
  std::filesystem::remove(pictures / "0008_00.png");
  std::filesystem::create_directory(pictures / "0008_00.png");
  const Contents before = contentsOf(pictures);
  const SpritesRun run = runSpritesIn(game.path(), {"-q", "export", "--archive", "shapes", "--force", "out"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(contentsOf(pictures) == before);
  EXPECT_EQ(leftOfARun(pictures), std::vector<std::string>{});
  EXPECT_EQ(leftOfARun(game.path()), std::vector<std::string>{});
  std::filesystem::remove_all(pictures);
}

}  // namespace
}  // namespace qzgfx

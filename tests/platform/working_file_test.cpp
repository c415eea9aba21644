#include "platform/working_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/output_file.h"
#include "support/export_support.h"
#include "support/game_folder.h"
#include "support/streams_at_names.h"

namespace qzgfx {
namespace {
using fixtures::kindAt;
using fixtures::NameKind;
using fixtures::namesIn;
using fixtures::PipeAtName;

TEST(WorkingFileTest, WritesThePartsInPlaceOfAShorterOrLongerFileAndRemovesIt) {
  fixtures::GameFolder folder;
  const auto path = folder.path() / "work.tmp";
  WorkingFile file;
  EXPECT_FALSE(file.open(path, false));
  ASSERT_TRUE(file.open(path, true));
  ASSERT_TRUE(file.overwrite({std::vector<std::uint8_t>{1, 2, 3, 4, 5}}));
  ASSERT_TRUE(file.overwrite({std::vector<std::uint8_t>{7}, std::vector<std::uint8_t>{8, 9}}));
  file.close();
  EXPECT_EQ(folder.readFile("work.tmp"), (std::vector<std::uint8_t>{7, 8, 9}));
  ASSERT_TRUE(file.open(path, false));
  file.remove();
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"STATIC"});
  EXPECT_FALSE(file.open(folder.path() / "STATIC", true));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "STATIC"));
}

// Whatever else goes by the name is neither written through nor removed;
// a file with another name as well only loses this one.
TEST(WorkingFileTest, NeverWritesThroughALinkOrIntoAPipeAndLeavesThemStanding) {
  fixtures::GameFolder folder;
  folder.writeFile("precious.txt", {4, 4});
  const auto precious = folder.path() / "precious.txt";
  std::filesystem::create_symlink(precious, folder.path() / "symbolic.tmp");
  const PipeAtName pipe(folder.path() / "pipe.tmp");
  WorkingFile file;
  EXPECT_FALSE(file.open(folder.path() / "symbolic.tmp", true));
  EXPECT_EQ(kindAt(folder.path() / "symbolic.tmp"), NameKind::Link);
  // The browser's file system has no named pipes.
  if (pipe.made()) {
    EXPECT_FALSE(file.open(folder.path() / "pipe.tmp", true));
    EXPECT_EQ(kindAt(folder.path() / "pipe.tmp"), NameKind::Pipe);
  }
  // The browser's file system has no hard links, and so no such case.
  std::error_code noHardLinks;
  std::filesystem::create_hard_link(precious, folder.path() / "hard.tmp", noHardLinks);
  if (!noHardLinks) {
    ASSERT_TRUE(file.open(folder.path() / "hard.tmp", true));
    ASSERT_TRUE(file.overwrite({std::vector<std::uint8_t>{1, 2}}));
    file.close();
    EXPECT_EQ(folder.readFile("hard.tmp"), (std::vector<std::uint8_t>{1, 2}));
  }
  EXPECT_EQ(folder.readFile("precious.txt"), (std::vector<std::uint8_t>{4, 4}));
}

// Whether the thread of this process sleeps in the kernel, as one does that
// waits for a lock (field 3 of its stat, after the name in parentheses).
bool asleep(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  const std::string fields(std::istreambuf_iterator<char>(stat), {});
  const std::size_t nameEnd = fields.rfind(')');
  return nameEnd != std::string::npos && nameEnd + 2 < fields.size() && fields[nameEnd + 2] == 'S';
}

// A second program waits for the first to let go, and then finds the file
// the first removed gone, and makes its own.
TEST(WorkingFileTest, TwoUsersOfOneNameTakeTurns) {
#if defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "the browser runs one viewer, on one thread";
#endif
  fixtures::GameFolder folder;
  const auto path = folder.path() / "work.tmp";
  WorkingFile first;
  ASSERT_TRUE(first.open(path, true));
  ASSERT_TRUE(first.overwrite({std::vector<std::uint8_t>{1}}));
  std::atomic<bool> secondHasIt{false};
  std::atomic<pid_t> secondThread{0};
  std::vector<std::uint8_t> secondSaw;
  std::thread second([&] {
    WorkingFile file;
    secondThread = ::gettid();
    if (!file.open(path, true)) return;
    secondHasIt = true;
    secondSaw = readWholeFile(path).value_or(std::vector<std::uint8_t>{});
    file.overwrite({std::vector<std::uint8_t>{2, 2}});
  });
  // Until the second asks for the file and sleeps, waiting for it.
  while (secondThread == 0 || !asleep(secondThread)) std::this_thread::yield();
  EXPECT_FALSE(secondHasIt);
  EXPECT_EQ(folder.readFile("work.tmp"), std::vector<std::uint8_t>{1});
  first.remove();
  second.join();
  EXPECT_TRUE(secondHasIt);
  EXPECT_TRUE(secondSaw.empty());
  EXPECT_EQ(folder.readFile("work.tmp"), (std::vector<std::uint8_t>{2, 2}));
}

}  // namespace
}  // namespace qzgfx

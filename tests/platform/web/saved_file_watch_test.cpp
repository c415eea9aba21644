/*
 * One watch is asked again and again while files come and go below its folder. A call reports the
 * files written since the call before, and so uses them up. The steps therefore depend on their
 * order.
 */
#include "platform/web/saved_file_watch.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/binary_file.h"
#include "support/game_folder.h"

namespace qzgfx::web {
namespace {

using Paths = std::vector<std::filesystem::path>;

TEST(SavedFileWatchTest, NamesEachFileWrittenSinceTheLastLookOnce) {
  fixtures::GameFolder folder;
  folder.writeFile("STATIC/QZPAL.PAL", {1, 2, 3});
  SavedFileWatch watch(folder.path());
  // The palette file stood there before the watch was made, so it is not reported.
  EXPECT_EQ(watch.newlyWritten(), Paths{});

  ASSERT_TRUE(writeWholeFile(folder.path() / "SHOT.BMP", std::vector<std::uint8_t>{4}, StreamTarget::Refused));
  ASSERT_TRUE(writeWholeFile(folder.path() / "STATIC/A.BMP", std::vector<std::uint8_t>{5}, StreamTarget::Refused));
  EXPECT_EQ(watch.newlyWritten(), (Paths{folder.path() / "SHOT.BMP", folder.path() / "STATIC/A.BMP"}));
  EXPECT_EQ(watch.newlyWritten(), Paths{});

  // The same bytes saved again under the same name, at once, are a new save.
  ASSERT_TRUE(writeWholeFile(folder.path() / "SHOT.BMP", std::vector<std::uint8_t>{4}, StreamTarget::Refused));
  EXPECT_EQ(watch.newlyWritten(), Paths{folder.path() / "SHOT.BMP"});

  // Neither a file removed nor a folder made counts as a save.
  std::filesystem::remove(folder.path() / "SHOT.BMP");
  std::filesystem::create_directory(folder.path() / "EMPTY");
  EXPECT_EQ(watch.newlyWritten(), Paths{});
}

}  // namespace
}  // namespace qzgfx::web

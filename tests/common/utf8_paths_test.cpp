/*
 * Turns UTF-8 names into paths, creates files with them and checks that the names read back and
 * listed by the system equal the originals byte for byte.
 */
#include "common/utf8_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/input_file.h"
#include "platform/output_file.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

// Names of any language reach the system as typed, and the system's names
// come back as they were.
TEST(Utf8PathsTest, NamesOfAnyLanguageReachTheSystemAndComeBackAsTheyWere) {
  fixtures::GameFolder folder;
  // The characters take one, two, three and four bytes in UTF-8; the last kind needs two units in
  // UTF-16.
  std::vector<std::string> names = {"PLAIN.BMP", "Ünïcödé.BMP", "ゲーム", "dragon-🐉.png"};
  for (const std::string& name : names) {
    const auto path = folder.path() / pathFromUtf8(name);
    ASSERT_TRUE(writeWholeFile(path, std::vector<std::uint8_t>{1}, StreamTarget::Refused)) << name;
    EXPECT_EQ(utf8Name(path.filename()), name);
    EXPECT_TRUE(isReadableFile(folder.path() / pathFromUtf8(name))) << name;
  }
  std::vector<std::string> listed;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    listed.push_back(utf8Name(entry.path().filename()));
  // GameFolder's own STATIC is listed too. Both lists are sorted because a directory iterator
  // promises no order.
  names.emplace_back("STATIC");
  std::sort(names.begin(), names.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, names);
  EXPECT_EQ(utf8Name(pathFromUtf8("")), "");
}

}  // namespace
}  // namespace qzgfx

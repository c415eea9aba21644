#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8_paths.h"
#include "mkdemo.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::GameFolder;
using fixtures::InFolder;

struct CommandCase {
  std::string_view name;
  std::vector<std::string> arguments = {};
  int status = 0;
  std::string_view output = {};  // what standard output begins with
  std::string_view errors = {};  // what standard error holds
  bool writesDemo = false;       // into the folder "demo"
  // A file of a game that the folder holds before, in the game's or in
  // lower case, and whether it is still there afterwards as it was.
  std::string_view held = {};
  bool heldKept = false;
};

void PrintTo(const CommandCase& row, std::ostream* out) { *out << row.name; }

const CommandCase kCases[] = {
    {.name = "FolderIsWritten", .arguments = {"demo"}, .writesDemo = true},
    {.name = "HelpWritesNoFolder", .arguments = {"--help"}, .output = "Writes a game folder of demo data"},
    {.name = "VersionWritesNoFolder", .arguments = {"--version"}, .output = "qzgfx-mkdemo 1.0\n"},
    {.name = "NoFolderIsAUsageError", .arguments = {}, .status = 2, .errors = "DIR is required"},
    {.name = "TwoFoldersAreAUsageError", .arguments = {"demo", "more"}, .status = 2, .errors = "more"},
    {.name = "UnknownOptionIsAUsageError", .arguments = {"--demo", "demo"}, .status = 2, .errors = "--demo"},
    {.name = "GameArchiveIsNotReplaced",
     .arguments = {"demo"},
     .status = 1,
     .errors = "qzgfx-mkdemo: demo already holds the game's files (demo/STATIC/QZSHAPES.FLX); give --force",
     .held = "STATIC/QZSHAPES.FLX",
     .heldKept = true},
    {.name = "LowerCasePaletteIsNotReplaced",
     .arguments = {"demo"},
     .status = 1,
     .errors = "(demo/static/qzpal.pal)",
     .held = "static/qzpal.pal",
     .heldKept = true},
    {.name = "ForceReplacesTheGameFiles",
     .arguments = {"--force", "demo"},
     .writesDemo = true,
     .held = "STATIC/QZFONTS.FLX",
     .heldKept = false},
    {.name = "OtherFilesAreNoGameFiles",
     .arguments = {"demo"},
     .writesDemo = true,
     .held = "STATIC/README.TXT",
     .heldKept = true},
};

class MkdemoCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(MkdemoCommand, EndsAsItsArgumentsSay) {
  const CommandCase& row = GetParam();
  GameFolder work;
  std::filesystem::remove(work.path() / "STATIC");
  const std::vector<std::uint8_t> heldBytes = {1, 2, 3};
  const std::filesystem::path held = std::filesystem::path("demo") / row.held;
  if (!row.held.empty()) work.writeFile(held, heldBytes);
  std::ostringstream output;
  std::ostringstream errors;
  int status = 0;
  {
    const InFolder in(work.path());
    status = runMkdemo(row.arguments, errors, output);
  }
  EXPECT_EQ(status, row.status) << errors.str();
  EXPECT_TRUE(output.str().starts_with(row.output)) << output.str();
  // The paths in the words as the system joins them.
  std::string expected(row.errors);
  std::replace(expected.begin(), expected.end(), '/', static_cast<char>(std::filesystem::path::preferred_separator));
  std::string said = errors.str();
  // Where the file system ignores case, the file is named as it was asked for.
  if (!fixtures::keepsCaseApart(work.path())) {
    const auto lower = [](std::string& text) {
      std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    };
    lower(expected);
    lower(said);
  }
  EXPECT_NE(said.find(expected), std::string::npos) << errors.str();
  if (!row.held.empty()) {
    EXPECT_EQ(work.readFile(held) == heldBytes, row.heldKept);
    EXPECT_EQ(std::filesystem::is_regular_file(work.path() / "demo/STATIC/QZGUMPS.FLX"), row.writesDemo);
  } else if (row.writesDemo) {
    EXPECT_TRUE(std::filesystem::is_regular_file(work.path() / "demo/STATIC/QZSHAPES.FLX"));
  } else {
    // Nothing is written for an option, which would otherwise name a folder.
    EXPECT_TRUE(std::filesystem::is_empty(work.path()));
  }
}

INSTANTIATE_TEST_SUITE_P(Arguments, MkdemoCommand, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder's name may be of any language.
TEST(MkdemoFolders, AFolderNamedInAnyLanguageIsWritten) {
  GameFolder work;
  const std::string folder = "ゲーム Ünïcode";
  std::ostringstream output;
  std::ostringstream errors;
  const InFolder in(work.path());
  EXPECT_EQ(runMkdemo({folder}, errors, output), 0) << errors.str();
  EXPECT_TRUE(std::filesystem::is_regular_file(work.path() / pathFromUtf8(folder) / "STATIC/QZSHAPES.FLX"));
}

}  // namespace
}  // namespace qzgfx

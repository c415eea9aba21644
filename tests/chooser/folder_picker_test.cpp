/*
 * Runs the folder picker on a headless platform with scripted keys against a small folder tree,
 * then checks the folder it returns and the text left on the screen. Each call of pick starts a
 * new picker in root, so no marker or folder carries over from one call to the next. Where the
 * script runs out before a folder is chosen, the result is empty and the rows show the picker's
 * last state. The parameterized tests check only the result, the others mostly the rows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/program.h"
#include "platform/screen_text.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::GameFolder;
using fixtures::InFolder;
using fixtures::pressing;

// A folder as the picker's second row shows it: its last 40 characters.
std::string shownFolder(const std::filesystem::path& folder) {
  // A path of 50 characters becomes three dots and the characters from index 13 on, 40 in total.
  // One of exactly 40 is shown whole.
  const std::string name = folder.string();
  return name.size() <= 40 ? name : "..." + name.substr(name.size() - 37);
}

// root/ holds games/ (with QZ/, a game, and other/), zeta/ and a hidden
// folder; the picker is started in root.
class FolderPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only QZ gets a STATIC folder. The folder named other serves as a neighbour that is not a
    // game.
    for (const char* folder : {"root/games/QZ/STATIC", "root/games/other", "root/zeta", "root/.hidden"})
      std::filesystem::create_directories(work.path() / folder);
    work.writeFile("root/games/QZ/STATIC/qzpal.pal", std::vector<std::uint8_t>(768, 1));
    // The tests compare paths and their text, so symbolic links on the way to the temporary folder
    // are resolved once here.
    root = std::filesystem::canonical(work.path() / "root");
  }

  struct Picked {
    std::optional<std::filesystem::path> folder;
    std::vector<std::string> rows;  // rows 1 to 25 as the user reads them, when the keys ran out
  };

  // An empty offered path stands for no suggestion.
  Picked pick(const KeyScript& keys, const std::filesystem::path& offered = {}) {
    const InFolder in(root);
    HeadlessPlatform platform(keys);
    Picked picked;
    picked.folder = chooseGameFolder(platform, offered);
    // Screen rows count from 1 and the vector from 0, so rows[3] is the screen's fourth row, where
    // the list begins.
    for (int row = 1; row <= 25; ++row) picked.rows.push_back(trimmedScreenTextRow(platform.finalScreen(), row));
    return picked;
  }

  GameFolder work;
  std::filesystem::path root;
};

TEST_F(FolderPickerTest, TheFoldersAreListedAndTheGameIsOpenedWithEnter) {
  const Picked shown = pick({});
  EXPECT_FALSE(shown.folder);
  EXPECT_EQ(shown.rows[0], "Choose the game's folder (with STATIC)");
  EXPECT_EQ(shown.rows[1], shownFolder(root));
  EXPECT_EQ(shown.rows[3], "> ..");
  EXPECT_EQ(shown.rows[4], "  games");
  EXPECT_EQ(shown.rows[5], "  zeta");
  // The list ends after zeta, which shows that .hidden was left out.
  EXPECT_EQ(shown.rows[6], "");
  EXPECT_EQ(shown.rows[23], "Enter: open a game   Right: look inside");
  EXPECT_EQ(shown.rows[24], "Left: up a folder    Esc: quit");

  // Down marks games, Enter looks inside because it is no game, and the second Down moves from the
  // row for the parent to other.
  const Picked inside = pick(pressing({keys::down, keys::enter, keys::down}));
  EXPECT_FALSE(inside.folder);
  EXPECT_EQ(inside.rows[3], "  ..");
  EXPECT_EQ(inside.rows[4], "> other");
  // QZ comes after other, so the order ignores case; by character codes the capital Q would come
  // first.
  EXPECT_EQ(inside.rows[5], "  QZ                              (game)");

  EXPECT_EQ(pick(pressing({keys::down, keys::enter, keys::down, keys::down, keys::enter})).folder, root / "games/QZ");
}

struct PickerKeys {
  const char* name;
  std::vector<KeyPress> keys;
  const char* chosen;  // below root, or nothing where the picker ends without a folder
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// bytes of the struct.
void PrintTo(const PickerKeys& row, std::ostream* out) { *out << row.name; }

class FolderPickerKeysTest : public FolderPickerTest, public ::testing::WithParamInterface<PickerKeys> {};

TEST_P(FolderPickerKeysTest, EachKeyDoesWhatTheHelpLinesSay) {
  const PickerKeys& row = GetParam();
  KeyScript keys = pressing({});
  // The script is joined from one piece per key, in the order of the case.
  for (const KeyPress& key : row.keys) keys = fixtures::joined({keys, pressing({key})});
  const Picked picked = pick(keys);
  if (row.chosen == nullptr) {
    EXPECT_FALSE(picked.folder);
  } else {
    EXPECT_EQ(picked.folder, root / row.chosen);
  }
}

// The keys start from the list of root with the parent row marked. In
// LeftGoesUpAndMarksTheFolderLeft the second Right gets back into games only if Left marked it.
// EnterOnTheFolderAboveGoesUp returns to root, where End marks zeta; Enter then only looks inside,
// so nothing is chosen. In EscGivesUp the Enter after Escape must have no effect. Names are
// letters only, as GoogleTest builds the test names from them.
INSTANTIATE_TEST_SUITE_P(
    Keys, FolderPickerKeysTest,
    ::testing::Values(
        PickerKeys{"EscGivesUp", {keys::down, keys::escape, keys::enter}, nullptr},
        PickerKeys{"ALetterJumpsToAName",
                   {KeyPress::character('g'), keys::right, KeyPress::character('Q'), keys::enter},
                   "games/QZ"},
        PickerKeys{"RightLooksInsideAGameAndEnterTakesThisFolder",
                   {keys::end, KeyPress::character('g'), keys::right, keys::end, keys::right, keys::down, keys::enter},
                   "games/QZ"},
        PickerKeys{"LeftGoesUpAndMarksTheFolderLeft",
                   {keys::down, keys::right, keys::left, keys::right, keys::end, keys::enter},
                   "games/QZ"},
        PickerKeys{"BackspaceGoesUpToo",
                   {keys::down, keys::right, keys::backspace, keys::right, keys::end, keys::enter},
                   "games/QZ"},
        PickerKeys{
            "EnterOnAFolderWithoutTheGameLooksInside", {keys::down, keys::enter, keys::end, keys::enter}, "games/QZ"},
        PickerKeys{"EnterOnTheFolderAboveGoesUp",
                   {keys::down, keys::enter, keys::home, keys::enter, keys::end, keys::enter},
                   nullptr},
        PickerKeys{
            "PageDownGoesToTheLastOfAShortList", {keys::down, keys::right, keys::pageDown, keys::enter}, "games/QZ"}),
    [](const ::testing::TestParamInfo<PickerKeys>& info) { return std::string(info.param.name); });

TEST_F(FolderPickerTest, TheFolderOfferedIsMarkedBesideItsNeighbours) {
  // The picker opens in the parent of the offered folder with that folder marked, so Enter alone
  // accepts it, as the second call shows.
  const Picked offered = pick({}, root / "games/QZ");
  EXPECT_EQ(offered.rows[1], shownFolder(root / "games"));
  EXPECT_EQ(offered.rows[5], "> QZ                              (game)");
  EXPECT_EQ(pick(pressing({keys::enter}), root / "games/QZ").folder, root / "games/QZ");
  // A folder offered that is gone leaves the picker where it was started.
  EXPECT_EQ(pick({}, root / "gone/QZ").rows[1], shownFolder(root));
}

TEST_F(FolderPickerTest, AFolderWithoutFoldersSaysSo) {
  // The letter z marks zeta, which has nothing in it. The row for the parent stays, so the user
  // can still leave.
  const Picked empty = pick(pressing({KeyPress::character('z'), keys::right}));
  EXPECT_EQ(empty.rows[2], "No folders here");
  EXPECT_EQ(empty.rows[3], "> ..");
}

}  // namespace
}  // namespace qzgfx

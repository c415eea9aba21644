#include "cycle/key_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace qzgfx {
namespace {

// The keys in the first column of the README's key table, each named as
// there ("Left, Right" is two keys; "`[`" is "[").
std::set<std::string> keysInTheReadme() {
  std::ifstream readme(QZGFX_SOURCE_DIR "/README.md");
  std::set<std::string> names;
  bool inKeys = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("## ")) inKeys = line == "## Keys";
    if (!inKeys || !line.starts_with("| ") || line.starts_with("| Key ") || line.starts_with("|---")) continue;
    std::string column = line.substr(2, line.find(" |", 2) - 2);
    std::erase(column, '`');
    std::istringstream keys(column);
    for (std::string key; std::getline(keys, key, ',');) names.insert(key.substr(key.find_first_not_of(' ')));
  }
  return names;
}

TEST(KeyTable, TheReadmeListsEveryKeyAndNoOther) {
  std::set<std::string> listed = keysInTheReadme();
  ASSERT_FALSE(listed.empty());
  // The window system's own key: the viewer never sees it.
  EXPECT_EQ(listed.erase("Alt+Enter"), 1u);
  std::set<std::string> bound;
  for (const KeyBinding& binding : keyBindings()) bound.insert(std::string(binding.name));
  EXPECT_EQ(listed, bound);
}

// Letters work in either case; every other key only as it is.
TEST(KeyTable, FindsLettersInEitherCase) {
  for (const char letter : {'c', 'C'}) {
    const KeyBinding* binding = findKeyBinding(KeyPress::character(static_cast<std::uint8_t>(letter)));
    ASSERT_NE(binding, nullptr) << letter;
    EXPECT_EQ(binding->name, "C");
  }
  EXPECT_EQ(findKeyBinding(keys::up), nullptr);
  EXPECT_EQ(findKeyBinding(KeyPress::character('x')), nullptr);
}

// Keys that share a help line (the arrows, the brackets) are listed once.
TEST(KeyTable, GivesTheHelpPanelOneLinePerKeyOrPair) {
  const std::vector<std::string_view> lines = keyHelpLines();
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines.front(), "F1    Help");
  EXPECT_EQ(lines[1], "\x1B \x1A   Change frame");
  EXPECT_EQ(lines.back(), "Esc   Quit");
}

}  // namespace
}  // namespace qzgfx

#include "platform/web/browser_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qzgfx::web {
namespace {

struct KeyCase {
  std::string name;
  std::optional<KeyPress> key;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class BrowserKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BrowserKeyTest, GivesTheKeyThePcKeyboardGives) { EXPECT_EQ(keyFromBrowserKey(GetParam().name), GetParam().key); }

INSTANTIATE_TEST_SUITE_P(
    Keys, BrowserKeyTest,
    ::testing::Values(KeyCase{"ArrowRight", keys::right}, KeyCase{"ArrowUp", keys::up}, KeyCase{"Home", keys::home},
                      KeyCase{"End", keys::end}, KeyCase{"F1", keys::f1}, KeyCase{"F3", keys::f3},
                      KeyCase{"F10", keys::function(10)}, KeyCase{"Enter", keys::enter},
                      KeyCase{"Escape", keys::escape}, KeyCase{"Backspace", keys::backspace},
                      KeyCase{"Delete", keys::deleteKey},
                      // The page's names for the wheel's notches over the screen.
                      KeyCase{"WheelUp", keys::wheelUp}, KeyCase{"WheelDown", keys::wheelDown},
                      // Characters keep their case; the viewer folds letters itself.
                      KeyCase{"s", KeyPress::character('s')}, KeyCase{"S", KeyPress::character('S')},
                      KeyCase{"]", KeyPress::character(']')}, KeyCase{" ", KeyPress::character(' ')},
                      KeyCase{"&", KeyPress::character('&')},
                      // Characters beyond ASCII in the PC's character set.
                      KeyCase{"\xC3\xA9", KeyPress::character(130)}, KeyCase{"\xC2\xA3", KeyPress::character(156)},
                      // No use to the viewer, or not in the character set.
                      KeyCase{"Shift", std::nullopt}, KeyCase{"Dead", std::nullopt},
                      KeyCase{"Unidentified", std::nullopt}, KeyCase{"\xE2\x82\xAC", std::nullopt},
                      KeyCase{"", std::nullopt}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace qzgfx::web

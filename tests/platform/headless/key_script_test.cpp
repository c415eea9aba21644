/*
 * Checks how a list of words is parsed into the keys that a headless run plays. A token becomes
 * one key, several keys or a stretch of polls without a key, and the parse returns either the
 * script or an error. The table covers the tokens for keys, and the tests after it cover idling
 * and refusal.
 */
#include "platform/headless/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qzgfx {
namespace {

struct TokenCase {
  std::string token;
  std::vector<KeyPress> keys;
};

void PrintTo(const TokenCase& c, std::ostream* out) { *out << c.token; }

class KeyTokenTest : public ::testing::TestWithParam<TokenCase> {};

// The error is checked first, since a refused token leaves an empty script and would say less.
// Only the keys are compared, not the idle counts.
TEST_P(KeyTokenTest, GivesItsKeys) {
  const KeyScriptParse parse = parseKeyScript({GetParam().token});
  ASSERT_EQ(parse.error, "");
  std::vector<KeyPress> keys;
  for (const KeyScriptItem& item : parse.script) keys.push_back(item.key);
  EXPECT_EQ(keys, GetParam().keys);
}

// Key names match in any case, but typed characters keep theirs. Function keys count up from 59,
// so F10 is 59 + 9 = 68. chr: gives a character by number, type: gives one key for each character
// behind it, and a single character stands for itself. The last token is two bytes of UTF-8 that
// make one key, 130.
INSTANTIATE_TEST_SUITE_P(
    Tokens, KeyTokenTest,
    ::testing::Values(TokenCase{"Esc", {keys::escape}}, TokenCase{"ENTER", {keys::enter}},
                      TokenCase{"backspace", {keys::backspace}}, TokenCase{"Tab", {keys::tab}},
                      TokenCase{"Left", {keys::left}}, TokenCase{"right", {keys::right}}, TokenCase{"Up", {keys::up}},
                      TokenCase{"Down", {keys::down}}, TokenCase{"Home", {keys::home}}, TokenCase{"End", {keys::end}},
                      TokenCase{"Delete", {KeyPress::extended('S')}}, TokenCase{"F1", {KeyPress::extended(59)}},
                      TokenCase{"f10", {KeyPress::extended(68)}}, TokenCase{"chr:65", {KeyPress::character('A')}},
                      TokenCase{"chr:255", {KeyPress::character(255)}},
                      TokenCase{"type:a B",
                                {KeyPress::character('a'), KeyPress::character(' '), KeyPress::character('B')}},
                      TokenCase{"[", {KeyPress::character('[')}}, TokenCase{"c", {KeyPress::character('c')}},
                      TokenCase{"\xC3\xA9", {KeyPress::character(130)}}));

TEST(KeyScriptTest, IdleTokensCountPollsThatFindNoKey) {
  // One item carries the whole wait as a count with an empty key, rather than 250 items.
  const KeyScriptParse parse = parseKeyScript({"idle:250", "x"});
  ASSERT_EQ(parse.script.size(), 2u);
  EXPECT_TRUE(parse.script[0].key.empty());
  EXPECT_EQ(parse.script[0].idlePolls, 250);
  EXPECT_EQ(parse.script[1].key, KeyPress::character('x'));
}

TEST(KeyScriptTest, AnUnknownTokenIsRefusedByName) {
  // These lie just outside what is accepted: chr: takes 1 to 255, function keys end at F10, and
  // two letters need type: in front.
  for (const std::string_view token : {"Escape", "chr:0", "chr:256", "chr:x", "idle:-1", "idle:", "F11", "ab"}) {
    // Left is valid by itself, yet the script stays empty: one bad token refuses the whole list.
    const KeyScriptParse parse = parseKeyScript({"Left", token});
    EXPECT_EQ(parse.error, "unknown key token '" + std::string(token) + "'") << token;
    EXPECT_TRUE(parse.script.empty());
  }
}

}  // namespace
}  // namespace qzgfx

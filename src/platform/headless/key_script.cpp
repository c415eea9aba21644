/*
 * Turns key tokens into the script that the headless platform plays back. Each token is tried as a
 * key name, then by its prefix, and last as a single character. Text passes through UTF-8 decoding
 * to PC character codes before it becomes key presses. The first token that cannot be understood
 * ends the parse, so the result holds either a script for all the tokens or an error that quotes
 * the bad one.
 */
#include "platform/headless/key_script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "common/text_case.h"
#include "platform/cp437.h"

namespace qzgfx {
namespace {

struct NamedKey {
  std::string_view name;
  KeyPress key;
};

// Names must stand here in lower case: the token is lower-cased and then compared exactly.
constexpr std::array kNamedKeys = {
    NamedKey{"esc", keys::escape},      NamedKey{"enter", keys::enter},         NamedKey{"backspace", keys::backspace},
    NamedKey{"tab", keys::tab},         NamedKey{"left", keys::left},           NamedKey{"right", keys::right},
    NamedKey{"up", keys::up},           NamedKey{"down", keys::down},           NamedKey{"home", keys::home},
    NamedKey{"end", keys::end},         NamedKey{"delete", keys::deleteKey},    NamedKey{"f1", keys::function(1)},
    NamedKey{"f2", keys::function(2)},  NamedKey{"f3", keys::function(3)},      NamedKey{"f4", keys::function(4)},
    NamedKey{"f5", keys::function(5)},  NamedKey{"f6", keys::function(6)},      NamedKey{"f7", keys::function(7)},
    NamedKey{"f8", keys::function(8)},  NamedKey{"f9", keys::function(9)},      NamedKey{"f10", keys::function(10)},
    NamedKey{"wheelup", keys::wheelUp}, NamedKey{"wheeldown", keys::wheelDown},
};

// The whole text must be the number: from_chars stops at the "x" of "12x", which leaves end short
// of the text, and a value beyond 64 bits sets the error. A minus sign is accepted, so callers
// check the range themselves.
std::optional<std::int64_t> wholeNumber(std::string_view digits) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
  return value;
}

// Characters are typed as UTF-8 and arrive as the PC character they stand for.
std::optional<std::vector<KeyPress>> typedCharacters(std::string_view text) {
  const auto characters = decodeUtf8(text);
  if (!characters) return std::nullopt;
  std::vector<KeyPress> typed;
  for (const char32_t character : *characters) {
    const auto code = character < 0x80 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(character))
                                       : unicodeToCp437(character);
    // Code 0 is no character key, since codes run from 1 to 255; one bad character refuses the
    // whole text.
    if (!code || *code == 0) return std::nullopt;
    typed.push_back(KeyPress::character(*code));
  }
  return typed;
}

}  // namespace

KeyScriptParse parseKeyScript(const std::vector<std::string_view>& tokens) {
  KeyScriptParse parse;
  auto refuse = [&parse](std::string_view token) {
    // Drops the items gathered so far, so that a refused parse hands out no half script.
    parse.script.clear();
    parse.error = "unknown key token '" + std::string(token) + "'";
    return parse;
  };
  for (const std::string_view token : tokens) {
    const std::string lower = asciiLowerCased(token);
    const auto named =
        std::find_if(kNamedKeys.begin(), kNamedKeys.end(), [&lower](const NamedKey& key) { return key.name == lower; });
    if (named != kNamedKeys.end()) {
      parse.script.push_back({named->key, 0});
    } else if (token.starts_with("chr:")) {
      // Unlike key names, prefixes are matched in the letter case given: "chr:65" is the key A,
      // while "CHR:65" reaches the last branch and is refused as several characters.
      const auto code = wholeNumber(token.substr(4));
      if (!code || *code < 1 || *code > 255) return refuse(token);
      parse.script.push_back({KeyPress::character(static_cast<std::uint8_t>(*code)), 0});
    } else if (token.starts_with("type:")) {
      const auto typed = typedCharacters(token.substr(5));
      if (!typed) return refuse(token);
      for (const KeyPress key : *typed) parse.script.push_back({key, 0});
    } else if (token.starts_with("idle:")) {
      const auto polls = wholeNumber(token.substr(5));
      if (!polls || *polls < 0) return refuse(token);
      // idle:0 is accepted and costs no poll: the platform passes over such an item to the next
      // one.
      parse.script.push_back({KeyPress{}, *polls});
    } else {
      const auto typed = typedCharacters(token);
      // Counts decoded characters, not bytes, so a single character of several UTF-8 bytes is
      // accepted.
      if (!typed || typed->size() != 1) return refuse(token);
      parse.script.push_back({typed->front(), 0});
    }
  }
  return parse;
}

}  // namespace qzgfx

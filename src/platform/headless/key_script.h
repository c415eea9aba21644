#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace qzgfx {

// One step of a key script: a key press, or (with an empty key) a number of
// polls that find no key.
struct KeyScriptItem {
  KeyPress key;
  std::int64_t idlePolls = 0;
};
using KeyScript = std::vector<KeyScriptItem>;

struct KeyScriptParse {
  KeyScript script;
  std::string error;  // empty when every token was understood
};

// Tokens: named keys (Esc, Enter, Backspace, Tab, Left, Right, Up, Down,
// Home, End, Delete, F1..F10, WheelUp, WheelDown, letter case
// ignored), chr:N, type:TEXT,
// idle:N, or any single character.
KeyScriptParse parseKeyScript(const std::vector<std::string_view>& tokens);

}  // namespace qzgfx

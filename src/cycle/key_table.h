#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "viewer/viewer.h"

namespace qzgfx {

// One key of the key loop: the key (letters in upper case; they work in
// either case), its name as the README's key table gives it, its line in
// the help panel (empty where it shares the line of the key before it) and
// what it does. A command changes the state and leaves it to the key loop
// to see what changed; a cycle command says itself where the cycle goes on.
struct KeyBinding {
  KeyPress key;
  std::string_view name;
  std::string_view helpLine;
  void (*command)(Viewer& viewer) = nullptr;
  Step (*cycleCommand)(Viewer& viewer) = nullptr;
};

// Every key, in the order the help panel lists them.
std::span<const KeyBinding> keyBindings();

// The binding of a key as pressed, or none.
const KeyBinding* findKeyBinding(KeyPress key);

// The help panel's lines, one per key or pair of keys.
std::vector<std::string_view> keyHelpLines();

}  // namespace qzgfx

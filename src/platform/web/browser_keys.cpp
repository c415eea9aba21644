#include "platform/web/browser_keys.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/cp437.h"

namespace qzgfx::web {
namespace {

// The keypad gives these names as well, with NumLock off; with it on, its
// digits come as characters.
constexpr std::array<std::pair<std::string_view, KeyPress>, 29> kKeysByName = {{
    {"ArrowLeft", keys::left},
    {"ArrowRight", keys::right},
    {"ArrowUp", keys::up},
    {"ArrowDown", keys::down},
    {"Home", keys::home},
    {"End", keys::end},
    {"PageUp", keys::pageUp},
    {"PageDown", keys::pageDown},
    {"Insert", keys::insert},
    {"Delete", keys::deleteKey},
    {"F1", keys::function(1)},
    {"F2", keys::function(2)},
    {"F3", keys::function(3)},
    {"F4", keys::function(4)},
    {"F5", keys::function(5)},
    {"F6", keys::function(6)},
    {"F7", keys::function(7)},
    {"F8", keys::function(8)},
    {"F9", keys::function(9)},
    {"F10", keys::function(10)},
    {"F11", KeyPress::extended(133)},
    {"F12", KeyPress::extended(134)},
    {"Enter", keys::enter},
    {"Escape", keys::escape},
    {"Esc", keys::escape},
    {"Backspace", keys::backspace},
    {"Tab", keys::tab},
    // The page's names for a notch of the mouse wheel over the screen.
    {"WheelUp", keys::wheelUp},
    {"WheelDown", keys::wheelDown},
}};

}  // namespace

std::optional<KeyPress> keyFromBrowserKey(std::string_view key) {
  const auto named =
      std::find_if(kKeysByName.begin(), kKeysByName.end(), [key](const auto& entry) { return entry.first == key; });
  if (named != kKeysByName.end()) return named->second;
  // Any other name of more than one character is a key without a character.
  const auto characters = decodeUtf8(key);
  if (!characters || characters->size() != 1 || (*characters)[0] < U' ') return std::nullopt;
  const auto code = unicodeToCp437((*characters)[0]);
  if (!code) return std::nullopt;
  return KeyPress::character(*code);
}

}  // namespace qzgfx::web

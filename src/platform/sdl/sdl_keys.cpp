/*
 * Turns SDL's key, text and wheel events into the viewer's key presses. Key-down events give the
 * cursor, function and editing keys, while printable characters come from text input, so a typed
 * letter counts once. A caller has to test isFullscreenToggle before keyFromKeyDown, which ignores
 * Alt and would report Alt+Enter as a plain Enter.
 */
#include "platform/sdl/private/sdl_keys.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "platform/cp437.h"

namespace qzgfx::sdl {
namespace {

constexpr KeyPress kF11 = KeyPress::extended(133);
constexpr KeyPress kF12 = KeyPress::extended(134);

// The size must match the entries: a larger one would add zeroed pairs, and symbol 0 is
// SDLK_UNKNOWN, so unknown keys would be found here.
constexpr std::array<std::pair<SDL_Keycode, KeyPress>, 27> kKeysBySymbol = {{
    {SDLK_LEFT, keys::left},
    {SDLK_RIGHT, keys::right},
    {SDLK_UP, keys::up},
    {SDLK_DOWN, keys::down},
    {SDLK_HOME, keys::home},
    {SDLK_END, keys::end},
    {SDLK_PAGEUP, keys::pageUp},
    {SDLK_PAGEDOWN, keys::pageDown},
    {SDLK_INSERT, keys::insert},
    {SDLK_DELETE, keys::deleteKey},
    {SDLK_F1, keys::function(1)},
    {SDLK_F2, keys::function(2)},
    {SDLK_F3, keys::function(3)},
    {SDLK_F4, keys::function(4)},
    {SDLK_F5, keys::function(5)},
    {SDLK_F6, keys::function(6)},
    {SDLK_F7, keys::function(7)},
    {SDLK_F8, keys::function(8)},
    {SDLK_F9, keys::function(9)},
    {SDLK_F10, keys::function(10)},
    {SDLK_F11, kF11},
    {SDLK_F12, kF12},
    {SDLK_RETURN, keys::enter},
    {SDLK_KP_ENTER, keys::enter},
    {SDLK_ESCAPE, keys::escape},
    {SDLK_BACKSPACE, keys::backspace},
    {SDLK_TAB, keys::tab},
}};

// The keypad is told by its position, since what its keys are called with
// NumLock off differs between systems; with NumLock on its digits come as text.
constexpr std::array<std::pair<SDL_Scancode, KeyPress>, 10> kKeypadCursorKeys = {{
    {SDL_SCANCODE_KP_4, keys::left},
    {SDL_SCANCODE_KP_6, keys::right},
    {SDL_SCANCODE_KP_8, keys::up},
    {SDL_SCANCODE_KP_2, keys::down},
    {SDL_SCANCODE_KP_7, keys::home},
    {SDL_SCANCODE_KP_1, keys::end},
    {SDL_SCANCODE_KP_9, keys::pageUp},
    {SDL_SCANCODE_KP_3, keys::pageDown},
    {SDL_SCANCODE_KP_0, keys::insert},
    {SDL_SCANCODE_KP_PERIOD, keys::deleteKey},
}};

constexpr bool isEnter(SDL_Keycode symbol) { return symbol == SDLK_RETURN || symbol == SDLK_KP_ENTER; }

template <typename Table, typename Code>
std::optional<KeyPress> lookUp(const Table& table, Code code) {
  const auto found =
      std::find_if(table.begin(), table.end(), [code](const auto& entry) { return entry.first == code; });
  if (found == table.end()) return std::nullopt;
  return found->second;
}

}  // namespace

// KMOD_ALT holds the bits of both Alt keys, so either one will do.
bool isFullscreenToggle(const SDL_Keysym& key) { return isEnter(key.sym) && (key.mod & KMOD_ALT) != 0; }

std::optional<KeyPress> keyFromKeyDown(const SDL_Keysym& key) {
  // Keypad 4 is left while NumLock is off. With it on, the symbol table has no entry for it
  // either, so the key-down gives nothing; keypad Enter is found by symbol in both states.
  if ((key.mod & KMOD_NUM) == 0) {
    if (const auto keypad = lookUp(kKeypadCursorKeys, key.scancode)) return keypad;
  }
  return lookUp(kKeysBySymbol, key.sym);
}

std::vector<KeyPress> keysFromWheel(const SDL_MouseWheelEvent& wheel) {
  // A flipped wheel reports the opposite sign: y = -2 becomes 2 notches up, which gives two
  // wheelUp presses.
  const int notchesUp = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
  // A purely sideways turn has y = 0 and gives an empty list, whichever key is chosen.
  return std::vector<KeyPress>(static_cast<std::size_t>(std::abs(notchesUp)),
                               notchesUp > 0 ? KeyPress::wheelUp() : KeyPress::wheelDown());
}

std::vector<KeyPress> keysFromText(std::string_view utf8) {
  std::vector<KeyPress> typed;
  const auto characters = decodeUtf8(utf8);
  // Text that cannot be decoded is dropped whole, while a character without a CP437 code is
  // skipped alone.
  if (!characters) return typed;
  for (const char32_t character : *characters) {
    // ASCII maps to itself; control characters map to nothing, which is
    // right, since they come from key-down events.
    if (const auto code = unicodeToCp437(character)) typed.push_back(KeyPress::character(*code));
  }
  return typed;
}

}  // namespace qzgfx::sdl

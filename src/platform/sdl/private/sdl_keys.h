#pragma once

#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace qzgfx::sdl {

// Alt+Enter belongs to the window (full screen on and off), not to the viewer.
bool isFullscreenToggle(const SDL_Keysym& key);

// The special keys and the control characters, which come from key-down
// events; every other key-down gives nothing, since printable characters
// arrive as text.
std::optional<KeyPress> keyFromKeyDown(const SDL_Keysym& key);

// A turn of the mouse wheel, one key a notch; a wheel whose direction the
// system turned round (natural scrolling) is turned back, so that away from
// the user stays up.
std::vector<KeyPress> keysFromWheel(const SDL_MouseWheelEvent& wheel);

// Typed text as code page 437 characters, one key each; characters the code
// page lacks are dropped.
std::vector<KeyPress> keysFromText(std::string_view utf8);

}  // namespace qzgfx::sdl

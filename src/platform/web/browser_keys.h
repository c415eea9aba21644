#pragma once

#include <optional>
#include <string_view>

#include "platform/keyboard.h"

namespace qzgfx::web {

// A key as the browser names it in a keydown event's `key` ("ArrowLeft",
// "F2", "Enter", or the character typed, such as "a" or "é"), as the viewer
// reads it. Nothing for a key the viewer has no use for (Shift on its own, a
// dead key) or a character that the PC's character set lacks.
std::optional<KeyPress> keyFromBrowserKey(std::string_view key);

}  // namespace qzgfx::web

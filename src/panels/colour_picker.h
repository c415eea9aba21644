#pragma once

#include <optional>

#include "viewer/modal_screen.h"

namespace qzgfx {

// B: the 256 palette colours as a grid, starting on the background colour;
// the arrows pick one and Enter returns it. Esc, or a closed window, returns
// nothing.
std::optional<int> ColourPicker(ModalScreen& screen, int backgroundColour);

}  // namespace qzgfx

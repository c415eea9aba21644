#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "viewer/modal_screen.h"

namespace qzgfx {

// Asks for a line of text on the status rows, behind promptText, and returns
// its text item (empty for an empty line). A line whose item is followed by
// more is refused with "Redo from start" and asked for again. Returns
// nothing when the user closed the window before pressing Enter.
std::optional<std::string> StatusPrompt(ModalScreen& screen, std::string_view promptText);

}  // namespace qzgfx

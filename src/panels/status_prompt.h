#pragma once

#include <string_view>

#include "viewer/viewer_state.h"

namespace qzgfx {

// Asks for a line of text on the status rows, behind promptText, and stores
// its text item in answer (empty for an empty line). A line whose item is
// followed by more is refused with "Redo from start" and asked for again.
// Returns false, with an empty answer, when the user closed the window
// before pressing Enter: a half-typed line is never acted on.
bool StatusPrompt(Viewer& viewer, std::string_view promptText);

}  // namespace qzgfx

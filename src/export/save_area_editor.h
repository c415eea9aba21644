#pragma once

#include <optional>

#include "viewer/modal_screen.h"
#include "viewer/viewer.h"

namespace qzgfx {

// A flashing crosshair places the save area's top-left corner, then a
// flashing box its bottom-right one, starting from the area given. Enter
// twice returns the new area, with the view as it was; Esc steps back, and
// from the first corner returns nothing. So does a closed window.
std::optional<SaveArea> SaveAreaEditor(ModalScreen& screen, const SaveArea& current);

// D: the editor over the view; an accepted area is kept, confirmed with the
// low tone, and the frame drawn again around it.
void editSaveArea(Viewer& viewer);

}  // namespace qzgfx

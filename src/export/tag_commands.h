#pragma once

#include "viewer/viewer.h"

namespace qzgfx {

// T: tags the shown image, or takes its tag away; a full list refuses.
void toggleTag(Viewer& viewer);

// N and P: the next or previous tag, or the first when the shown image has
// none. The viewer then shows exactly that entry and frame.
void nextTag(Viewer& viewer);
void previousTag(Viewer& viewer);

// E: empties the list; with no tags it does nothing.
void eraseTags(Viewer& viewer);

}  // namespace qzgfx

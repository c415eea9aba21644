#pragma once

#include "viewer/viewer_state.h"

namespace qzgfx {

// The outer rectangle of a pop-up box, corners included. The outline lies on
// its edge pixels and the body inside them.
struct PanelRect {
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::int16_t right = 0;
  std::int16_t bottom = 0;
};

// Keeps what lies under the box in the region buffer, then draws its outline
// and, when filled, clears its body to colour 0.
void openPanel(Viewer& viewer, const PanelRect& rect, bool filled);

// Puts back exactly the pixels the box covered.
void closePanel(Viewer& viewer, const PanelRect& rect);

// Polls until a key comes and returns it. A close request is also kept in
// the viewer's key, so that every modal loop leaves at once and the key loop
// ends the program.
KeyPress waitForKey(Viewer& viewer);

}  // namespace qzgfx

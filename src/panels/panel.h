#pragma once

#include <cstdint>

#include "viewer/modal_screen.h"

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
// and, when filled, clears its body to black.
void openPanel(ModalScreen& screen, const PanelRect& rect, bool filled);

// Puts back exactly the pixels the box covered.
void closePanel(ModalScreen& screen, const PanelRect& rect);

}  // namespace qzgfx

#pragma once

#include <array>
#include <cstdint>

#include "platform/display.h"
#include "viewer/modal_loop.h"

namespace qzgfx {

// The one store for a saved rectangle of the screen, large enough for all of
// it. The panels, the save-area editor and the BMP writer take turns with it;
// each overwrites what the one before left.
using RegionBuffer = std::array<std::uint8_t, kFullScreenRegionBytes>;

// What a panel, the prompt or the save-area editor works with: the screen
// it draws over, the store that keeps what lies under it, and the keys.
struct ModalScreen {
  Display& display;
  RegionBuffer& regionBuffer;
  ModalLoop& keys;
};

}  // namespace qzgfx

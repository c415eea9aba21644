#pragma once

#include <span>
#include <string_view>

#include "viewer/modal_screen.h"

namespace qzgfx {

// The room the help panel has for the keys' lines: this many rows, below
// its three title lines and down to the screen's row 24, of this many
// characters. The key table is held to it as it is built.
inline constexpr int kHelpPanelKeyRows = 20;
inline constexpr int kHelpPanelLineColumns = 24;

// F1: the keys, one line each, over the screen until any key.
void HelpPanel(ModalScreen& screen, std::span<const std::string_view> keyLines);

}  // namespace qzgfx

#pragma once

#include <span>
#include <string_view>

#include "viewer/modal_screen.h"

namespace qzgfx {

// F1: the keys, one line each, over the screen until any key.
void HelpPanel(ModalScreen& screen, std::span<const std::string_view> keyLines);

}  // namespace qzgfx

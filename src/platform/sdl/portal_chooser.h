#pragma once

#include <filesystem>
#include <string_view>

#include "platform/sdl/game_choice.h"

namespace qzgfx {

// The folder chooser of the XDG desktop portal (its FileChooser, asked over
// the session's D-Bus), opened at the folder offered (empty for none), with
// the title given. NoChooser where the session has no bus, or its bus no
// portal that chooses files, and where the portal answers with no folder
// on this machine.
DesktopChooser chooseInPortal(std::string_view title, const std::filesystem::path& offered);

}  // namespace qzgfx

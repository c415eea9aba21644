#include "platform/sdl/portal_chooser.h"

namespace qzgfx {

// Built without D-Bus: no portal to ask.
DesktopChooser chooseInPortal(std::string_view /*title*/, const std::filesystem::path& /*offered*/) { return {}; }

}  // namespace qzgfx

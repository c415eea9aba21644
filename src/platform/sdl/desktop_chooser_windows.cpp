#include <cstdlib>

#include "platform/sdl/game_choice.h"

namespace qzgfx {

std::filesystem::path settingsFolder() {
  const wchar_t* appData = ::_wgetenv(L"APPDATA");
  if (appData == nullptr || appData[0] == L'\0') return {};
  return std::filesystem::path(appData) / "qzgfx";
}

// Windows has neither zenity nor kdialog: the viewer's own picker chooses.
DesktopChooser chooseOnDesktop(const std::filesystem::path& /*offered*/) { return {DesktopChoice::NoChooser, {}}; }

}  // namespace qzgfx

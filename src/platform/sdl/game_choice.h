#pragma once

#include <filesystem>
#include <optional>

#include "platform/sdl/window_options.h"

namespace qzgfx {

// Where the viewer keeps what it remembers from one run to the next:
// $XDG_CONFIG_HOME/qzgfx (~/.config/qzgfx where that is not set), on
// Windows %APPDATA%\qzgfx; empty where the system names no such folder.
std::filesystem::path settingsFolder();

// The game's folder chosen last time (in settingsFolder()/game-folder, its
// path in UTF-8 on one line); empty where none is remembered.
std::filesystem::path rememberedGameFolder();
// Remembers the folder for next time; false where it cannot be written.
bool rememberGameFolder(const std::filesystem::path& folder);

enum class DesktopChoice { Chosen = 0, GaveUp = 1, NoChooser = 2 };

struct DesktopChooser {
  DesktopChoice choice = DesktopChoice::NoChooser;
  std::filesystem::path folder;
};

// The desktop's own folder chooser, opened at the folder offered (empty for
// none): the XDG desktop portal's where the session's bus has one, else
// kdialog first on KDE and zenity first elsewhere, each where it is
// installed, run as a program of its own with fixed arguments. NoChooser
// where none can be run (and on Windows, which has none of them).
DesktopChooser chooseOnDesktop(const std::filesystem::path& offered);

// The game's folder as the user chooses it when qzgfx is started from the
// desktop's menu: in the desktop's own chooser, or else in the viewer's own
// picker in a window of the options given, the folder chosen last time
// offered first. Nothing when the user gave up. Throws WindowUnavailable
// where the picker needs a window and none can be opened.
std::optional<std::filesystem::path> askForGameFolder(const WindowOptions& window);

}  // namespace qzgfx

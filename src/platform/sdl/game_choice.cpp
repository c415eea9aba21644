/*
 * Finds the game's folder and keeps it between runs in a small text file. askForGameFolder offers
 * the remembered folder to the desktop's chooser and opens the viewer's own picker only on
 * NoChooser. It does not store the answer: that takes a separate call to rememberGameFolder.
 */
#include "platform/sdl/game_choice.h"

#include <string>
#include <system_error>

#include "common/folder_listing.h"
#include "common/utf8_paths.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/program.h"
#include "platform/sdl/sdl_platform.h"

namespace qzgfx {
namespace {

constexpr std::string_view kRememberedName = "game-folder";

}  // namespace

std::filesystem::path rememberedGameFolder() {
  const std::filesystem::path folder = settingsFolder();
  if (folder.empty()) return {};
  const auto bytes = readWholeFile(folder / kRememberedName);
  if (!bytes) return {};
  std::string text(bytes->begin(), bytes->end());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return pathFromUtf8(text);
}

bool rememberGameFolder(const std::filesystem::path& folder) {
  const std::filesystem::path settings = settingsFolder();
  if (settings.empty()) return false;
  std::error_code error;
  // The error code keeps this from throwing; it is not read, as the result returned is that of the
  // write below.
  std::filesystem::create_directories(settings, error);
  const std::string text = utf8Name(folder) + "\n";
  return writeWholeFile(settings / kRememberedName, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                        StreamTarget::Written);
}

std::optional<std::filesystem::path> askForGameFolder(const WindowOptions& window) {
  const std::filesystem::path offered = rememberedGameFolder();
  const DesktopChooser desktop = chooseOnDesktop(offered);
  if (desktop.choice == DesktopChoice::Chosen) return desktop.folder;
  // A cancel is final: the picker does not open after it.
  if (desktop.choice == DesktopChoice::GaveUp) return std::nullopt;
  // The picker's window closes before the viewer's opens.
  SdlPlatform platform(window);
  return chooseGameFolder(platform, offered);
}

}  // namespace qzgfx

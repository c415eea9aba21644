/*
 * Finds the game's archives and palette by their names in a folder and reads the palette. The
 * lookups share one message for a missing file, so callers can stop on an empty result without
 * reporting it themselves.
 */
#include "game_sources.h"

#include "platform/game_files.h"
#include "viewer/viewer_state.h"

namespace qzgfx {
namespace {

// Paired by position with kArchiveChoices: both must keep the same order, or a choice would open
// another archive.
constexpr std::string_view kChoiceNames[] = {"shapes", "gumps", "fonts"};

void notFound(std::string_view gameName, const std::filesystem::path& gameFolder, std::ostream& errors) {
  errors << "qzgfx-sprites: " << gameName << " not found in "
         << (gameFolder.empty() ? std::string("the current folder") : gameFolder.string())
         << "; run it in the game's folder or give --game DIR\n";
}

}  // namespace

// A choice that matches nothing gives an empty list, with no message.
std::vector<std::string> archivesNamed(std::string_view choice) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at < std::size(kChoiceNames); ++at) {
    if (choice == "all" || choice == kChoiceNames[at]) names.emplace_back(kArchiveChoices[at].name);
  }
  return names;
}

std::optional<std::filesystem::path> findArchive(const std::filesystem::path& gameFolder, std::string_view archiveName,
                                                 std::ostream& errors) {
  const std::string gameName = archivePath(archiveName);
  auto path = findGameFile(gameName, gameFolder);
  if (!path) notFound(gameName, gameFolder, errors);
  return path;
}

std::optional<Palette> findPalette(const std::filesystem::path& gameFolder, std::ostream& errors) {
  const auto path = findGameFile(kPaletteGameName, gameFolder);
  if (!path) {
    notFound(kPaletteGameName, gameFolder, errors);
    return std::nullopt;
  }
  return readPaletteFile(*path);
}

}  // namespace qzgfx

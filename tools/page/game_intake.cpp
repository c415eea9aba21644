#include "game_intake.h"

#include <string>
#include <string_view>
#include <system_error>

#include "archive/game_archives.h"
#include "common/game_files.h"
#include "common/text_case.h"

namespace qzgfx::buttons {
namespace {

// "STATIC", the folder of "STATIC\QZPAL.PAL".
constexpr std::string_view kStaticFolder = kPaletteGameName.substr(0, kPaletteGameName.find('\\'));

std::string_view withoutFolder(std::string_view gameName) { return gameName.substr(gameName.rfind('\\') + 1); }

// A chosen folder comes with its own name above the files: where all that
// was given lies in one folder, the files are that folder's.
std::filesystem::path filesFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error || entries == std::filesystem::directory_iterator()) return folder;
  const std::filesystem::directory_entry only = *entries;
  if (entries.increment(error) != std::filesystem::directory_iterator() || error || !only.is_directory(error))
    return folder;
  return only.path();
}

// Whether the files lie as in the game's folder: in a STATIC folder of any case.
bool holdsStaticFiles(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!equalIgnoringCase(entry.path().filename().string(), kStaticFolder) || !entry.is_directory(error)) continue;
    for (const auto& file : std::filesystem::directory_iterator(entry.path(), error)) {
      if (file.is_regular_file(error)) return true;
    }
  }
  return false;
}

// The game's names of its files, palette first.
std::vector<std::string> gameFileNames() {
  std::vector<std::string> gameNames{std::string(kPaletteGameName)};
  for (const GameArchive& archive : kGameArchives) gameNames.push_back(archivePath(archive));
  return gameNames;
}

}  // namespace

std::vector<GivenGameFile> gameFilesGiven(const std::filesystem::path& folder) {
  const std::filesystem::path files = filesFolder(folder);
  const bool gameFolder = holdsStaticFiles(files);
  std::vector<GivenGameFile> found;
  for (const std::string& gameName : gameFileNames()) {
    const auto path = findGameFile(gameFolder ? std::string_view(gameName) : withoutFolder(gameName), files);
    if (!path) continue;
    const std::filesystem::path below = path->lexically_relative(files);
    found.push_back(
        {path->lexically_relative(folder), gameFolder ? below : std::filesystem::path(kStaticFolder) / below});
  }
  return found;
}

std::vector<std::string> gameFilesThere(const std::filesystem::path& gameFolder) {
  std::vector<std::string> there;
  for (const std::string& gameName : gameFileNames()) {
    if (findGameFile(gameName, gameFolder)) there.push_back(gameName);
  }
  return there;
}

std::vector<std::string> archivesThere(const std::filesystem::path& gameFolder) {
  std::vector<std::string> there;
  for (const GameArchive& archive : kGameArchives) {
    if (findGameFile(archivePath(archive), gameFolder)) there.emplace_back(archive.name);
  }
  return there;
}

}  // namespace qzgfx::buttons

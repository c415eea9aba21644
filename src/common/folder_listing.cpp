/*
 * Lists a folder's visible subfolders for the picker, testing each for the game's palette file
 * with the same search that opens game files.
 */
#include "common/folder_listing.h"

#include <algorithm>
#include <system_error>

#include "common/game_files.h"
#include "common/text_case.h"
#include "common/utf8_paths.h"

namespace qzgfx {

bool holdsGame(const std::filesystem::path& folder) { return findGameFile(kPaletteGameName, folder).has_value(); }

bool listFolders(const std::filesystem::path& folder, std::vector<ListedFolder>& folders) {
  folders.clear();
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return false;
  for (auto entry = entries; entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    if (error) return false;
    std::string name = utf8Name(entry->path().filename());
    std::error_code kindError;
    // A separate error code, so an entry whose kind cannot be found out is skipped without ending
    // the listing.
    if (name.starts_with('.') || !entry->is_directory(kindError)) continue;
    folders.push_back({std::move(name), entry->path(), holdsGame(entry->path())});
  }
  std::sort(folders.begin(), folders.end(), [](const ListedFolder& one, const ListedFolder& other) {
    // Names equal but for case fall back to their exact bytes, so "Games" comes before "games"
    // whatever order the file system gives.
    const std::string oneKey = asciiLowerCased(one.name);
    const std::string otherKey = asciiLowerCased(other.name);
    return oneKey != otherKey ? oneKey < otherKey : one.name < other.name;
  });
  return true;
}

}  // namespace qzgfx

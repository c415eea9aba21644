#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qzgfx {

// Whether a folder holds the game: the game's palette file, found below it
// as the viewer finds it, so that the viewer starts there.
bool holdsGame(const std::filesystem::path& folder);

struct ListedFolder {
  // Its name in UTF-8, as the user reads it.
  std::string name;
  std::filesystem::path path;
  bool holdsGame = false;
};

// The folders inside a folder (and the links to folders), by name without
// regard to letter case, the hidden ones (named from a dot) left out, each
// with whether it holds the game; false where the folder cannot be read.
bool listFolders(const std::filesystem::path& folder, std::vector<ListedFolder>& folders);

}  // namespace qzgfx

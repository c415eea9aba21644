#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qzgfx::buttons {

// One of the game's files among those the user gave the page: where it lies
// among them, and where it goes below the game's folder.
struct GivenGameFile {
  std::filesystem::path given;
  std::filesystem::path place;
};

// The game's files among the files the user chose or dropped, laid out below
// folder by their names: the game's folder (it holds a STATIC folder, in any
// case, with files in it), the STATIC folder itself, or the files alone, any
// of them inside the one folder that was chosen. Each is the file that the
// viewer would read there, found as the viewer finds it, palette first, and
// goes where the viewer finds it: where it lay in the game's folder, or
// else into STATIC. Nothing else of what was given is read.
std::vector<GivenGameFile> gameFilesGiven(const std::filesystem::path& folder);

// The game's files that the game's folder holds, as the viewer finds them,
// by the game's names for them ("STATIC\QZPAL.PAL"), palette first.
std::vector<std::string> gameFilesThere(const std::filesystem::path& gameFolder);
// The archives among them, by their names ("QZSHAPES").
std::vector<std::string> archivesThere(const std::filesystem::path& gameFolder);

}  // namespace qzgfx::buttons

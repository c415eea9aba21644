#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qzgfx::buttons {

// A file made for the game that took the place of the game's own.
struct FilePlaced {
  // Its name alone, as the game names it: "QZSHAPES.FLX", "QZPAL.PAL".
  std::string name;
  // Where it went, where the viewer finds it.
  std::filesystem::path file;
  // Whether it is byte for byte the file the game had.
  bool sameAsGame = false;
};

// Moves each of the game's files made in madeFolder, by its name alone
// ("QZSHAPES.FLX", "QZPAL.PAL"), into the game's folder in place of the
// game's own, where the viewer finds it (or into the folder of the game's
// palette, or its STATIC, where the game has none). The first time a file
// of the game is replaced its own is moved into keptFolder, so that each
// later one is compared with what the game had. Nothing where a file cannot
// be put in place.
std::optional<std::vector<FilePlaced>> placeInGame(const std::filesystem::path& madeFolder,
                                                   const std::filesystem::path& gameFolder,
                                                   const std::filesystem::path& keptFolder);

// Makes ownFolder the game's folder as it was opened, STATIC with each of
// its files: those kept where another took their place, links to the
// others. False where it cannot be made.
bool layOutGamesOwn(const std::filesystem::path& gameFolder, const std::filesystem::path& keptFolder,
                    const std::filesystem::path& ownFolder);

}  // namespace qzgfx::buttons

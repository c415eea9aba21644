/*
 * Swaps made files into the game's folder while keeping the game's own aside, and can lay the
 * original game out again from the two. The kept folder is the state both functions share: for a
 * replaced file it holds either the original under its bare name or an empty marker saying there
 * was none. placeInGame writes that record once per name, before the first replacement, and
 * layOutGamesOwn reads it to choose between the kept file and the one still in the game's folder.
 */
#include "kept_game.h"

#include <fstream>
#include <string_view>
#include <system_error>

#include "archive/game_archives.h"
#include "common/game_files.h"
#include "platform/input_file.h"

namespace qzgfx::buttons {
namespace {

// Beside a kept file: the game had none of that name.
constexpr std::string_view kNoneKept = ".none";

// The game's names of its files, palette first ("STATIC\QZPAL.PAL").
std::vector<std::string> gameNames() {
  std::vector<std::string> names{std::string(kPaletteGameName)};
  for (const GameArchive& archive : kGameArchives) names.push_back(archivePath(archive));
  return names;
}

// Both cut at the last backslash: "STATIC\QZPAL.PAL" gives "STATIC" and "QZPAL.PAL".
std::string_view folderOf(std::string_view gameName) { return gameName.substr(0, gameName.rfind('\\')); }
std::string_view nameAlone(std::string_view gameName) { return gameName.substr(gameName.rfind('\\') + 1); }

// Sizes are compared first, so files of different length are never read. A missing file reports
// the largest possible size along with an error, so a name with only a marker kept compares as
// different.
bool sameBytes(const std::filesystem::path& one, const std::filesystem::path& other) {
  std::error_code error;
  if (std::filesystem::file_size(one, error) != std::filesystem::file_size(other, error) || error) return false;
  const auto first = readWholeFile(one);
  const auto second = readWholeFile(other);
  return first && second && *first == *second;
}

// Where the viewer finds the file in the game's folder, or where it would
// find one put there: beside the palette, or else in STATIC.
std::filesystem::path viewersFile(std::string_view gameName, const std::filesystem::path& gameFolder, bool& found) {
  if (const auto file = findGameFile(gameName, gameFolder)) {
    found = true;
    return *file;
  }
  found = false;
  const auto palette = findGameFile(kPaletteGameName, gameFolder);
  const std::filesystem::path folder = palette ? palette->parent_path() : gameFolder / std::string(folderOf(gameName));
  return folder / std::string(nameAlone(gameName));
}

}  // namespace

std::optional<std::vector<FilePlaced>> placeInGame(const std::filesystem::path& madeFolder,
                                                   const std::filesystem::path& gameFolder,
                                                   const std::filesystem::path& keptFolder) {
  std::vector<FilePlaced> placed;
  std::error_code error;
  std::filesystem::create_directories(keptFolder, error);
  // The palette goes first: once it is placed, an archive the game lacks is put beside it.
  for (const std::string& gameName : gameNames()) {
    const std::string name(nameAlone(gameName));
    const std::filesystem::path made = madeFolder / name;
    if (!std::filesystem::is_regular_file(made, error)) continue;
    bool found = false;
    const std::filesystem::path target = viewersFile(gameName, gameFolder, found);
    const std::filesystem::path kept = keptFolder / name;
    const std::filesystem::path noneKept = kept.string() + std::string(kNoneKept);
    // Files are moved, not copied: the page holds each in its memory.
    if (!std::filesystem::exists(kept, error) && !std::filesystem::exists(noneKept, error)) {
      // This must come before the move below, which would overwrite the original. On a later call
      // the target is an earlier made file, and the record already there stops it from being kept
      // as the game's.
      if (found) {
        std::filesystem::rename(target, kept, error);
        if (error) return std::nullopt;
      } else if (!std::ofstream(noneKept)) {
        return std::nullopt;
      }
    }
    std::filesystem::create_directories(target.parent_path(), error);
    std::filesystem::rename(made, target, error);
    if (error) return std::nullopt;
    placed.push_back({name, target, sameBytes(target, kept)});
  }
  return placed;
}

bool layOutGamesOwn(const std::filesystem::path& gameFolder, const std::filesystem::path& keptFolder,
                    const std::filesystem::path& ownFolder) {
  std::error_code error;
  // Removing the old layout deletes the links in it, not the files they point to.
  std::filesystem::remove_all(ownFolder, error);
  for (const std::string& gameName : gameNames()) {
    const std::string name(nameAlone(gameName));
    const std::filesystem::path own = ownFolder / std::string(folderOf(gameName)) / name;
    std::filesystem::create_directories(own.parent_path(), error);
    if (error) return false;
    const std::filesystem::path kept = keptFolder / name;
    // The game had no such file, so whatever lies in its folder now was put there by placeInGame
    // and must not be linked.
    if (std::filesystem::exists(kept.string() + std::string(kNoneKept), error)) continue;
    if (std::filesystem::is_regular_file(kept, error)) {
      // A relative target would be resolved from the link's own folder, hence the absolute path.
      std::filesystem::create_symlink(std::filesystem::absolute(kept), own, error);
    } else if (const auto file = findGameFile(gameName, gameFolder)) {
      std::filesystem::create_symlink(std::filesystem::absolute(*file), own, error);
    }
    if (error) return false;
  }
  return true;
}

}  // namespace qzgfx::buttons

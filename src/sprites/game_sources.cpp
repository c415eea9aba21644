/*
 * Finds and opens the game's archives and palette for the commands, and translates between the
 * names of the --archive option and the archives' own. Opening goes from game folder to path to
 * reader, and each failing step writes its message and returns nothing. Reopening for worker
 * threads reports failure by throwing instead.
 */
#include "sprites/game_sources.h"

#include <cerrno>
#include <system_error>

#include "archive/game_archives.h"
#include "archive/palette_file.h"
#include "common/game_files.h"
#include "common/utf8_paths.h"
#include "sprites/archive_damage.h"

namespace qzgfx::sprites {
namespace {

void notFound(std::string_view gameName, const std::filesystem::path& gameFolder, std::ostream& errors) {
  errors << "qzgfx-sprites: " << gameName << " not found in "
         << (gameFolder.empty() ? std::string("the current folder") : utf8Name(gameFolder))
         << "; run it in the game's folder or give --game DIR\n";
}

// Reads errno, so it must be called straight after the failed open, before another call can change
// it.
[[noreturn]] void cannotOpenAgain(const std::string& fileName) {
  throw std::system_error(errno, std::generic_category(), "cannot open " + fileName + " again for another thread");
}

}  // namespace

void openForWorker(InputFile& worker, const InputFile& archive, const std::string& fileName) {
  if (!worker.openSameFile(archive)) cannotOpenAgain(fileName);
}

void openForWorker(ArchiveReader& worker, const ArchiveReader& archive, const std::string& fileName) {
  if (!worker.openSameArchive(archive)) cannotOpenAgain(fileName);
}

// A choice that matches no archive's contents gives an empty list, not an error.
std::vector<std::string> archivesNamed(std::string_view choice) {
  std::vector<std::string> names;
  for (const GameArchive& archive : kGameArchives) {
    if (choice == kAllArchives || choice == archive.contents) names.emplace_back(archive.name);
  }
  return names;
}

std::vector<std::string> archiveChoices(bool withAll) {
  std::vector<std::string> choices;
  // One more than the archives, to leave room for "all".
  choices.reserve(kGameArchives.size() + 1);
  for (const GameArchive& archive : kGameArchives) choices.emplace_back(archive.contents);
  if (withAll) choices.emplace_back(kAllArchives);
  return choices;
}

std::optional<OpenedArchive> openArchive(const std::filesystem::path& gameFolder, std::string_view archiveName,
                                         ArchiveReader& reader, std::ostream& errors) {
  const std::string gameName = archivePath(archiveName);
  const auto path = findGameFile(gameName, gameFolder);
  if (!path) {
    notFound(gameName, gameFolder, errors);
    return std::nullopt;
  }
  if (!reader.open(*path)) {
    errors << "qzgfx-sprites: cannot read " << utf8Name(*path) << '\n';
    return std::nullopt;
  }
  OpenedArchive opened{utf8Name(*path)};
  // Damage is reported and remembered but does not stop the opening: the caller still gets the
  // archive and can work with its other entries.
  opened.damaged = sayDamage(reader, opened.fileName, errors);
  return opened;
}

std::optional<Palette> findPalette(const std::filesystem::path& gameFolder, std::ostream& errors) {
  const auto path = findGameFile(kPaletteGameName, gameFolder);
  if (!path) {
    notFound(kPaletteGameName, gameFolder, errors);
    return std::nullopt;
  }
  std::string problem;
  // On failure the empty palette is returned as it is, after the path and reason are written.
  auto palette = readPaletteFile(*path, problem);
  if (!palette) errors << "qzgfx-sprites: " << utf8Name(*path) << " " << problem << '\n';
  return palette;
}

}  // namespace qzgfx::sprites

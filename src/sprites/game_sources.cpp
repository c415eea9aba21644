#include "sprites/game_sources.h"

#include <cerrno>
#include <system_error>

#include "archive/game_archives.h"
#include "archive/palette_file.h"
#include "common/game_files.h"
#include "common/utf8_paths.h"

namespace qzgfx::sprites {
namespace {

void notFound(std::string_view gameName, const std::filesystem::path& gameFolder, std::ostream& errors) {
  errors << "qzgfx-sprites: " << gameName << " not found in "
         << (gameFolder.empty() ? std::string("the current folder") : utf8Name(gameFolder))
         << "; run it in the game's folder or give --game DIR\n";
}

[[noreturn]] void cannotOpenAgain(std::string_view archiveName) {
  throw std::system_error(errno, std::generic_category(),
                          "cannot open " + archivePath(archiveName) + " again for another thread");
}

}  // namespace

void openForWorker(InputFile& worker, const InputFile& archive, std::string_view archiveName) {
  if (!worker.openSameFile(archive)) cannotOpenAgain(archiveName);
}

void openForWorker(ArchiveReader& worker, const ArchiveReader& archive, std::string_view archiveName) {
  if (!worker.openSameArchive(archive)) cannotOpenAgain(archiveName);
}

std::vector<std::string> archivesNamed(std::string_view choice) {
  std::vector<std::string> names;
  for (const GameArchive& archive : kGameArchives) {
    if (choice == kAllArchives || choice == archive.contents) names.emplace_back(archive.name);
  }
  return names;
}

std::vector<std::string> archiveChoices(bool withAll) {
  std::vector<std::string> choices;
  choices.reserve(kGameArchives.size() + 1);
  for (const GameArchive& archive : kGameArchives) choices.emplace_back(archive.contents);
  if (withAll) choices.emplace_back(kAllArchives);
  return choices;
}

bool openArchive(const std::filesystem::path& gameFolder, std::string_view archiveName, ArchiveReader& reader,
                 std::ostream& errors) {
  const std::string gameName = archivePath(archiveName);
  const auto path = findGameFile(gameName, gameFolder);
  if (!path) {
    notFound(gameName, gameFolder, errors);
    return false;
  }
  if (reader.open(*path)) return true;
  errors << "qzgfx-sprites: cannot read " << path->string() << '\n';
  return false;
}

std::optional<Palette> findPalette(const std::filesystem::path& gameFolder, std::ostream& errors) {
  const auto path = findGameFile(kPaletteGameName, gameFolder);
  if (!path) {
    notFound(kPaletteGameName, gameFolder, errors);
    return std::nullopt;
  }
  std::string problem;
  auto palette = readPaletteFile(*path, problem);
  if (!palette) errors << "qzgfx-sprites: " << kPaletteGameName << " " << problem << '\n';
  return palette;
}

}  // namespace qzgfx::sprites

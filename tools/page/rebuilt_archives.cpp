#include "rebuilt_archives.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "archive/game_archives.h"
#include "common/game_files.h"
#include "common/text_case.h"
#include "platform/input_file.h"
#include "sprites/progress.h"
#include "sprites/sprite_import.h"
#include "zip_unpack.h"

namespace qzgfx::buttons {
namespace {

constexpr std::string_view kManifestExtension = ".json";
constexpr std::string_view kArchiveExtension = ".FLX";
// Beside a kept archive: the game had none of that name.
constexpr std::string_view kNoneKept = ".none";

std::vector<std::filesystem::path> filesBelow(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  std::filesystem::recursive_directory_iterator entries(folder, error);
  for (auto entry = entries; !error && entry != std::filesystem::recursive_directory_iterator();
       entry.increment(error)) {
    if (entry->is_regular_file(error)) files.push_back(entry->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string shownName(const std::filesystem::path& path, const std::filesystem::path& given) {
  return path.lexically_relative(given).generic_string();
}

// Each zip given is unpacked into a folder of its own name, in its place.
bool unpackZips(const std::filesystem::path& given, std::string& problem) {
  UnpackAllowance allowance = fullUnpackAllowance();
  for (const std::filesystem::path& file : filesBelow(given)) {
    if (asciiLowerCased(file.extension().string()) != ".zip") continue;
    // The zip waits outside the files given while its folder takes its place.
    const std::filesystem::path packed = given.string() + ".unpacking.zip";
    std::error_code error;
    std::filesystem::rename(file, packed, error);
    if (error || !unpackZip(packed, shownName(file, given), file, allowance, problem)) {
      if (problem.empty()) problem = shownName(file, given) + " cannot be unpacked in the page's memory.";
      return false;
    }
    std::filesystem::remove(packed, error);
  }
  return true;
}

// The manifests below given, for each archive of the game that has one.
std::map<std::string, std::vector<std::filesystem::path>> manifestsGiven(const std::filesystem::path& given) {
  std::map<std::string, std::vector<std::filesystem::path>> manifests;
  for (const std::filesystem::path& file : filesBelow(given)) {
    for (const GameArchive& archive : kGameArchives) {
      if (equalIgnoringCase(file.filename().string(), std::string(archive.name) + std::string(kManifestExtension)))
        manifests[std::string(archive.name)].push_back(file);
    }
  }
  return manifests;
}

std::string manifestNames() {
  std::string names;
  for (std::size_t at = 0; at < kGameArchives.size(); ++at) {
    if (at > 0) names += at + 1 == kGameArchives.size() ? " or " : ", ";
    names += std::string(kGameArchives[at].name) + std::string(kManifestExtension);
  }
  return names;
}

std::filesystem::path rebuiltFile(const std::filesystem::path& folder, std::string_view archive) {
  return folder / (std::string(archive) + std::string(kArchiveExtension));
}

ArchiveRebuilt rebuildArchive(const std::string& archive, const std::vector<std::filesystem::path>& manifests,
                              const std::filesystem::path& given, const std::filesystem::path& rebuiltFolder) {
  ArchiveRebuilt done{archive, false, {}};
  if (manifests.size() > 1) {
    std::string where;
    for (const std::filesystem::path& manifest : manifests)
      where += (where.empty() ? "" : " and ") + shownName(manifest, given);
    done.messages.push_back({false, "The files given hold two manifests of " + archivePath(archive) + ", " + where +
                                        ": give the export of one."});
    return done;
  }
  std::ostringstream errors;
  sprites::Progress quiet(errors, true);
  done.rebuilt = sprites::importSprites(manifests.front(), rebuiltFile(rebuiltFolder, archive), quiet, errors) == 0;
  done.messages = pageMessages(errors.str(), {given.string() + "/", rebuiltFolder.string() + "/"});
  return done;
}

bool sameBytes(const std::filesystem::path& one, const std::filesystem::path& other) {
  std::error_code error;
  if (std::filesystem::file_size(one, error) != std::filesystem::file_size(other, error) || error) return false;
  const auto first = readWholeFile(one);
  const auto second = readWholeFile(other);
  return first && second && *first == *second;
}

// Where the viewer finds the archive in the game's folder, or where it would
// find one put there: in the palette's folder, or else in STATIC.
std::filesystem::path viewersArchive(std::string_view archive, const std::filesystem::path& gameFolder, bool& found) {
  const std::string path = archivePath(archive);
  if (const auto file = findGameFile(path, gameFolder)) {
    found = true;
    return *file;
  }
  found = false;
  const auto palette = findGameFile(kPaletteGameName, gameFolder);
  const std::filesystem::path folder =
      palette ? palette->parent_path() : gameFolder / std::string(path.substr(0, path.find('\\')));
  return folder / (std::string(archive) + std::string(kArchiveExtension));
}

}  // namespace

RebuildOutcome rebuildArchives(const std::filesystem::path& given, const std::filesystem::path& rebuiltFolder) {
  RebuildOutcome outcome;
  std::error_code error;
  std::filesystem::remove_all(rebuiltFolder, error);
  if (!std::filesystem::create_directories(rebuiltFolder, error) || !unpackZips(given, outcome.problem)) {
    if (outcome.problem.empty()) outcome.problem = "The page's memory holds no room for the archives rebuilt.";
    return outcome;
  }
  const auto manifests = manifestsGiven(given);
  if (manifests.empty()) {
    outcome.problem = "The files given hold no manifest of an export: the page rebuilds an archive from its " +
                      manifestNames() + " and the folder of pictures beside it, as Export sprites gives them.";
    return outcome;
  }
  for (const GameArchive& archive : kGameArchives) {
    const auto found = manifests.find(std::string(archive.name));
    if (found != manifests.end())
      outcome.archives.push_back(rebuildArchive(found->first, found->second, given, rebuiltFolder));
  }
  return outcome;
}

std::optional<std::vector<ArchivePlaced>> placeRebuiltArchives(const std::filesystem::path& rebuiltFolder,
                                                               const std::filesystem::path& gameFolder,
                                                               const std::filesystem::path& keptFolder) {
  std::vector<ArchivePlaced> placed;
  std::error_code error;
  std::filesystem::create_directories(keptFolder, error);
  for (const GameArchive& archive : kGameArchives) {
    const std::filesystem::path rebuilt = rebuiltFile(rebuiltFolder, archive.name);
    if (!std::filesystem::is_regular_file(rebuilt, error)) continue;
    bool found = false;
    const std::filesystem::path target = viewersArchive(archive.name, gameFolder, found);
    const std::filesystem::path kept = rebuiltFile(keptFolder, archive.name);
    const std::filesystem::path noneKept = kept.string() + std::string(kNoneKept);
    // Files are moved, not copied: the page holds each in its memory.
    if (!std::filesystem::exists(kept, error) && !std::filesystem::exists(noneKept, error)) {
      if (found) {
        std::filesystem::rename(target, kept, error);
        if (error) return std::nullopt;
      } else if (!std::ofstream(noneKept)) {
        return std::nullopt;
      }
    }
    std::filesystem::create_directories(target.parent_path(), error);
    std::filesystem::rename(rebuilt, target, error);
    if (error) return std::nullopt;
    placed.push_back({std::string(archive.name), target, sameBytes(target, kept)});
  }
  return placed;
}

std::optional<std::filesystem::path> gamesOwnArchive(const std::string& archive,
                                                     const std::filesystem::path& gameFolder,
                                                     const std::filesystem::path& keptFolder) {
  const std::filesystem::path kept = rebuiltFile(keptFolder, archive);
  std::error_code error;
  if (std::filesystem::is_regular_file(kept, error)) return kept;
  if (std::filesystem::exists(kept.string() + std::string(kNoneKept), error)) return std::nullopt;
  return findGameFile(archivePath(archive), gameFolder);
}

}  // namespace qzgfx::buttons

/*
 * Turns the files a user gave back into game archives. Zips are unpacked in place first, so that
 * manifests inside them are found by the same search as loose ones; the manifests are then grouped
 * by archive and each group goes to the sprite import. A problem that stops the whole run is put
 * in the outcome's problem, while trouble with a single archive stays in that archive's messages
 * and leaves the others to go on.
 */
#include "rebuilt_archives.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <system_error>

#include "archive/game_archives.h"
#include "common/text_case.h"
#include "sprites/progress.h"
#include "sprites/sprite_import.h"
#include "zip_unpack.h"

namespace qzgfx::buttons {
namespace {

constexpr std::string_view kManifestExtension = ".json";
constexpr std::string_view kArchiveExtension = ".FLX";

// The list is complete before a caller touches any file, so unpackZips can rename and add files
// while walking it. Sorting makes the order independent of how the folder lists its entries.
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
  // The list was taken before any unpacking, so a zip that comes out of another zip is not visited
  // by this loop.
  for (const std::filesystem::path& file : filesBelow(given)) {
    if (asciiLowerCased(file.extension().string()) != ".zip") continue;
    // The zip waits outside the files given while its folder takes its place.
    const std::filesystem::path packed = given.string() + ".unpacking.zip";
    std::error_code error;
    std::filesystem::rename(file, packed, error);
    if (error || !unpackZip(packed, shownName(file, given), file, allowance, problem)) {
      // A reason given by unpackZip is kept; this general one stands in when the rename failed or
      // no reason was given.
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
      // Case does not matter in the file's name, but the key is the archive's own spelling, which
      // rebuildArchives looks up.
      if (equalIgnoringCase(file.filename().string(), std::string(archive.name) + std::string(kManifestExtension)))
        manifests[std::string(archive.name)].push_back(file);
    }
  }
  return manifests;
}

std::string manifestNames() {
  std::string names;
  for (std::size_t at = 0; at < kGameArchives.size(); ++at) {
    // The last name is joined with "or": A, B and C give "A.json, B.json or C.json".
    if (at > 0) names += at + 1 == kGameArchives.size() ? " or " : ", ";
    names += std::string(kGameArchives[at].name) + std::string(kManifestExtension);
  }
  return names;
}

// placeInGame looks for made files by such bare names: QZSHAPES gives "QZSHAPES.FLX".
std::filesystem::path rebuiltFile(const std::filesystem::path& folder, std::string_view archive) {
  return folder / (std::string(archive) + std::string(kArchiveExtension));
}

ArchiveRebuilt rebuildArchive(const std::string& archive, const std::vector<std::filesystem::path>& manifests,
                              const std::filesystem::path& given, const std::filesystem::path& rebuiltFolder) {
  ArchiveRebuilt done{archive, false, {}};
  // With more than one manifest there is no telling which is meant, so nothing is imported and
  // rebuilt stays false.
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
  sprites::ImportRequest request;
  request.manifest = manifests.front();
  request.output = rebuiltFile(rebuiltFolder, archive);
  // Only status 0 counts as rebuilt, but the messages are passed on either way, so warnings of a
  // good import are shown too.
  done.rebuilt = sprites::importSprites(request, quiet, errors) == 0;
  done.messages = pageMessages(errors.str(), {given.string() + "/", rebuiltFolder.string() + "/"});
  return done;
}

}  // namespace

RebuildOutcome rebuildArchives(const std::filesystem::path& given, const std::filesystem::path& rebuiltFolder) {
  RebuildOutcome outcome;
  std::error_code error;
  std::filesystem::remove_all(rebuiltFolder, error);
  // create_directories returns false for a folder that already exists, so the removal above is
  // needed for a second run to succeed. The zips are unpacked only once the folder is made.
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
  // Going through kGameArchives rather than the map gives the results in the game's order, not the
  // alphabet's; archives without a manifest are left out.
  for (const GameArchive& archive : kGameArchives) {
    const auto found = manifests.find(std::string(archive.name));
    if (found != manifests.end())
      outcome.archives.push_back(rebuildArchive(found->first, found->second, given, rebuiltFolder));
  }
  return outcome;
}

}  // namespace qzgfx::buttons

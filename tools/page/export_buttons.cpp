#include <emscripten.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include "archive/game_archives.h"
#include "common/game_files.h"
#include "common/text_case.h"
#include "game_intake.h"
#include "page_messages.h"
#include "sprites/contact_sheet.h"
#include "sprites/progress.h"
#include "sprites/sprite_export.h"
#include "zip_folder.h"

// What the page's export buttons ask of the engines: the sprite export and
// the contact sheet, and zip files of what they and the viewer wrote.
// Failures are told on standard error, which the page shows.
namespace qzgfx::buttons {
namespace {

// Where an export is made before it goes into its zip file.
const std::filesystem::path kExportFolder = "/tmp/qzgfx-export";

void removeExport() {
  std::error_code error;
  std::filesystem::remove_all(kExportFolder, error);
}

bool zipped(const std::filesystem::path& folder, const char* zipPath) {
  if (zipFolder(folder, zipPath)) return true;
  std::cerr << "Cannot write " << zipPath << '\n';
  return false;
}

int exportSprites(const char* gameFolder, const char* zipPath, bool withAseprite) {
  removeExport();
  std::ostringstream errors;
  sprites::Progress progress(errors, true);
  sprites::ExportRequest request{gameFolder, archivesThere(gameFolder), {}, kExportFolder / "sprites"};
  request.withAseprite = withAseprite;
  // A frame that an import would not bring back exactly is told; the rest
  // of the export is still worth its zip.
  const int status = sprites::exportSprites(request, progress, errors);
  tellPage(errors.str(), {std::string(gameFolder) + "/", kExportFolder.string() + "/"});
  for (const GameArchive& archive : kGameArchives) {
    if (std::find(request.archives.begin(), request.archives.end(), archive.name) == request.archives.end())
      std::cerr << "The game has no " << archivePath(archive) << ": the zip holds its other archives.\n";
  }
  const bool done = (status == 0 || status == sprites::kSomeFramesNotCarried) && zipped(kExportFolder, zipPath);
  removeExport();
  return done ? 0 : 1;
}

int writeContactSheet(const char* gameFolder, const char* archiveName, const char* pngPath) {
  const auto archive = std::find_if(
      kGameArchives.begin(), kGameArchives.end(),
      [archiveName](const GameArchive& candidate) { return equalIgnoringCase(candidate.name, archiveName); });
  if (archive == kGameArchives.end()) {
    std::cerr << "No archive is called " << archiveName << '\n';
    return 1;
  }
  std::ostringstream errors;
  sprites::Progress progress(errors, true);
  const int status = sprites::writeContactSheet({gameFolder, std::string(archive->name), pngPath}, progress, errors);
  tellPage(errors.str(), {std::string(gameFolder) + "/"});
  return status;
}

int zipSavedFiles(const char* folder, const char* zipPath) { return zipped(folder, zipPath) ? 0 : 1; }

}  // namespace
}  // namespace qzgfx::buttons

// The page calls these by their names (EXPORTED_FUNCTIONS, in
// CMakeLists.txt). Those that write return 0 on success.
extern "C" {

// What `qzgfx-sprites export --archive all` writes (with --with-aseprite,
// where withAseprite is not 0), as sprites/... in one zip, of the archives
// the game has.
EMSCRIPTEN_KEEPALIVE int qzgfxExportSprites(const char* gameFolder, const char* zipPath, int withAseprite) {
  return qzgfx::buttons::exportSprites(gameFolder, zipPath, withAseprite != 0);
}

// The contact sheet of the archive whose file has this base name, in any case.
EMSCRIPTEN_KEEPALIVE int qzgfxWriteContactSheet(const char* gameFolder, const char* archiveName, const char* pngPath) {
  return qzgfx::buttons::writeContactSheet(gameFolder, archiveName, pngPath);
}

EMSCRIPTEN_KEEPALIVE int qzgfxZipFolder(const char* folder, const char* zipPath) {
  return qzgfx::buttons::zipSavedFiles(folder, zipPath);
}
}

#include <emscripten.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include "archive/game_archives.h"
#include "common/text_case.h"
#include "demo/demo_data.h"
#include "game_intake.h"
#include "page_messages.h"
#include "platform/input_file.h"
#include "sprites/contact_sheet.h"
#include "sprites/progress.h"
#include "sprites/sprite_export.h"
#include "zip_folder.h"

// What the page's buttons ask of the program besides the viewer: the game's
// files among those given, the demo data, the sprite export and the contact
// sheet, and zip files of what they and the viewer wrote. Failures are told
// on standard error, which the page shows.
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

const char* firstArchive() {
  static const std::string name(kGameArchives[0].name);
  return name.c_str();
}

const char* placeGameFiles(const char* folder) {
  static std::string lines;
  lines.clear();
  for (const GivenGameFile& file : gameFilesGiven(folder)) {
    const auto number = readWholeFile(std::filesystem::path(folder) / file.given);
    if (number) lines += std::string(number->begin(), number->end()) + ' ' + file.place.generic_string() + '\n';
  }
  return lines.c_str();
}

int writeDemo(const char* folder) { return writeDemoGameFolder(folder, std::cerr) ? 0 : 1; }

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

// The archive the viewer opens first: the one a contact sheet is of until
// the viewer has shown one.
EMSCRIPTEN_KEEPALIVE const char* qzgfxFirstArchive() { return qzgfx::buttons::firstArchive(); }

// The game's files among those the user gave, which the page has laid out
// below the folder by their names, each file holding its number in the
// page's list of them: a line for each, its number and where it goes below
// the game's folder ("3 STATIC/QZPAL.PAL").
EMSCRIPTEN_KEEPALIVE const char* qzgfxPlaceGameFiles(const char* folder) {
  return qzgfx::buttons::placeGameFiles(folder);
}

EMSCRIPTEN_KEEPALIVE int qzgfxWriteDemo(const char* folder) { return qzgfx::buttons::writeDemo(folder); }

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

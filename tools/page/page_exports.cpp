#include <emscripten.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "archive/game_archives.h"
#include "demo/demo_data.h"
#include "platform/palette.h"
#include "platform/text_case.h"
#include "sprites/contact_sheet.h"
#include "sprites/game_sources.h"
#include "sprites/progress.h"
#include "sprites/sprite_export.h"
#include "zip_folder.h"

// What the page's buttons ask of the core besides the viewer: the names of
// the game's files, the demo data, the sprite export and the contact sheet,
// and zip files of what they and the viewer wrote. Each returns 0 on
// success; failures are told on standard error, which the page shows.
namespace {

// Where an export is made before it goes into its zip file.
const std::filesystem::path kExportFolder = "/tmp/qzgfx-export";

void removeExport() {
  std::error_code error;
  std::filesystem::remove_all(kExportFolder, error);
}

bool zipped(const std::filesystem::path& folder, const char* zipPath) {
  if (qzgfx::web::zipFolder(folder, zipPath)) return true;
  std::cerr << "Cannot write " << zipPath << '\n';
  return false;
}

}  // namespace

extern "C" {

// The game's names of the files the viewer reads ("STATIC\QZPAL.PAL"), one
// a line, palette first, then the archives in the menu's order: the page
// reads nothing else of a game's folder.
EMSCRIPTEN_KEEPALIVE const char* qzgfxGameFiles() {
  static const std::string names = [] {
    std::string lines = std::string(qzgfx::kPaletteGameName) + '\n';
    for (const qzgfx::GameArchive& archive : qzgfx::kGameArchives) lines += qzgfx::archivePath(archive) + '\n';
    return lines;
  }();
  return names.c_str();
}

EMSCRIPTEN_KEEPALIVE int qzgfxWriteDemo(const char* folder) {
  return qzgfx::writeDemoGameFolder(folder, std::cerr) ? 0 : 1;
}

// What `qzgfx-sprites export --archive all` writes, as sprites/... in one zip.
EMSCRIPTEN_KEEPALIVE int qzgfxExportSprites(const char* gameFolder, const char* zipPath) {
  removeExport();
  qzgfx::sprites::Progress progress(std::cerr, true);
  const qzgfx::sprites::ExportRequest request{
      gameFolder, qzgfx::sprites::archivesNamed(qzgfx::sprites::kAllArchives), {}, kExportFolder / "sprites"};
  // A frame that an import would not bring back exactly is told on standard
  // error; the rest of the export is still worth its zip.
  const int status = qzgfx::sprites::exportSprites(request, progress, std::cerr);
  const bool done = (status == 0 || status == qzgfx::sprites::kSomeFramesNotCarried) && zipped(kExportFolder, zipPath);
  removeExport();
  return done ? 0 : 1;
}

// The contact sheet of the archive whose file has this base name, in any case.
EMSCRIPTEN_KEEPALIVE int qzgfxWriteContactSheet(const char* gameFolder, const char* archiveName, const char* pngPath) {
  const auto archive = std::find_if(qzgfx::kGameArchives.begin(), qzgfx::kGameArchives.end(),
                                    [archiveName](const qzgfx::GameArchive& candidate) {
                                      return qzgfx::equalIgnoringCase(candidate.name, archiveName);
                                    });
  if (archive == qzgfx::kGameArchives.end()) {
    std::cerr << "No archive is called " << archiveName << '\n';
    return 1;
  }
  qzgfx::sprites::Progress progress(std::cerr, true);
  return qzgfx::sprites::writeContactSheet({gameFolder, std::string(archive->name), pngPath}, progress, std::cerr);
}

EMSCRIPTEN_KEEPALIVE int qzgfxZipFolder(const char* folder, const char* zipPath) {
  return zipped(folder, zipPath) ? 0 : 1;
}
}

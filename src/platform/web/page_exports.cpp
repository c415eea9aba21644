#include <emscripten.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "contact_sheet.h"
#include "demo_data.h"
#include "game_sources.h"
#include "platform/web/zip_folder.h"
#include "progress.h"
#include "sprite_export.h"

// What the page's buttons ask of the core besides the viewer: the demo
// data, the sprite export and the contact sheet, and zip files of what they
// and the viewer wrote. Each returns 0 on success; failures are told on
// standard error, which the page shows.
namespace {

// Where an export is made before it goes into its zip file.
const std::filesystem::path kExportFolder = "/tmp/qzgfx-export";

int zipAndRemove(const std::filesystem::path& folder, const char* zipPath) {
  const bool zipped = qzgfx::web::zipFolder(folder, zipPath);
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  if (!zipped) std::cerr << "Cannot write " << zipPath << '\n';
  return zipped ? 0 : 1;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int qzgfxWriteDemo(const char* folder) {
  return qzgfx::writeDemoGameFolder(folder, std::cerr) ? 0 : 1;
}

// What `qzgfx-sprites export --archive all` writes, as sprites/... in one zip.
EMSCRIPTEN_KEEPALIVE int qzgfxExportSprites(const char* gameFolder, const char* zipPath) {
  std::error_code error;
  std::filesystem::remove_all(kExportFolder, error);
  qzgfx::Progress progress(std::cerr, true);
  const qzgfx::ExportRequest request{gameFolder, qzgfx::archivesNamed("all"), {}, kExportFolder / "sprites"};
  if (qzgfx::exportSprites(request, progress, std::cerr) != 0) {
    std::filesystem::remove_all(kExportFolder, error);
    return 1;
  }
  return zipAndRemove(kExportFolder, zipPath);
}

// The contact sheet of one archive, by its name in the game ("QZSHAPES").
EMSCRIPTEN_KEEPALIVE int qzgfxWriteContactSheet(const char* gameFolder, const char* archive, const char* pngPath) {
  qzgfx::Progress progress(std::cerr, true);
  return qzgfx::writeContactSheet({gameFolder, archive, pngPath}, progress, std::cerr);
}

EMSCRIPTEN_KEEPALIVE int qzgfxZipFolder(const char* folder, const char* zipPath) {
  const bool zipped = qzgfx::web::zipFolder(folder, zipPath);
  if (!zipped) std::cerr << "Cannot write " << zipPath << '\n';
  return zipped ? 0 : 1;
}
}

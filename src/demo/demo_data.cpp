/*
 * Fills a folder with the files of a small demo game and, as a separate query, finds a game file
 * that is already there. The writer does not look for existing files, so a caller that must not
 * lose them has to ask heldGameFile first.
 */
#include "demo/demo_data.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <vector>

#include "archive/game_archives.h"
#include "common/game_files.h"
#include "common/utf8_paths.h"
#include "demo/demo_art.h"
#include "demo/demo_palette.h"
#include "platform/output_file.h"

namespace qzgfx {

bool writeDemoGameFolder(const std::filesystem::path& folder, std::ostream& errors) {
  const std::filesystem::path staticFolder = folder / "STATIC";
  std::error_code error;
  // With the error_code overload a failure comes back as a value, and a folder that already exists
  // is not an error.
  std::filesystem::create_directories(staticFolder, error);
  if (error) {
    errors << "cannot create " << utf8Name(staticFolder) << ": " << error.message() << "\n";
    return false;
  }
  struct GameFile {
    std::string_view name;
    std::vector<std::uint8_t> bytes;
  };
  const std::array<GameFile, 4> files = {{
      {"QZPAL.PAL", buildPaletteFile(demo::demoPalette())},
      {"QZSHAPES.FLX", buildArchive(demo::demoShapes()).bytes},
      {"QZGUMPS.FLX", buildArchive(demo::demoGumps()).bytes},
      {"QZFONTS.FLX", buildArchive(demo::demoFonts()).bytes},
  }};
  for (const GameFile& file : files) {
    // The first failure ends the loop and leaves earlier files in place, so the folder can hold a
    // palette without its archives.
    if (!writeWholeFile(staticFolder / file.name, file.bytes, StreamTarget::Written)) {
      errors << "cannot write " << utf8Name(staticFolder / file.name) << "\n";
      return false;
    }
  }
  return true;
}

std::optional<std::filesystem::path> heldGameFile(const std::filesystem::path& folder) {
  if (auto palette = findGameFile(kPaletteGameName, folder)) return palette;
  for (const GameArchive& archive : kGameArchives) {
    if (auto held = findGameFile(archivePath(archive), folder)) return held;
  }
  return std::nullopt;
}

}  // namespace qzgfx

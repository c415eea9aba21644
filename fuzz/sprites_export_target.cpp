// The input is the game's QZSHAPES.FLX: qzgfx-sprites exports it and draws
// its sheet, and an import of the unedited export must draw every frame as
// the archive does, wherever the export says every frame came out so.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unordered_set>

#include "archive/archive_reader.h"
#include "fuzz_target.h"
#include "sprites.h"
#include "sprites/archive_damage.h"
#include "sprites/sprite_export.h"
#include "support/damaged_archives.h"
#include "support/decoded_archive.h"
#include "support/game_folder.h"

namespace {

using qzgfx::fixtures::GameFolder;

constexpr char kArchiveName[] = "QZSHAPES.FLX";
// A few bytes can make thousands of entries of many frames each, or frames
// thousands of pixels wide: past this many frames, or this many pixels in
// all, an input takes long without reaching code the others do not.
constexpr int kMostFrames = 4096;
constexpr std::int64_t kMostPixels = std::int64_t{1} << 20;

struct PaletteFolder {
  PaletteFolder() { folder.writePalette(qzgfx::fixtures::distinctPalette()); }
  GameFolder folder;
};

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// Whether the archive's frames, a shape that entries share counted once,
// stay within the frames and pixels an input may have.
bool smallEnough(const std::filesystem::path& path) {
  qzgfx::ArchiveReader reader;
  if (!reader.open(path)) return true;
  std::unordered_set<qzgfx::FilePosition> shapes;
  int frames = 0;
  std::int64_t pixels = 0;
  for (int entry = 0; entry < reader.entryCount(); ++entry) {
    if (reader.isEmpty(entry) || !shapes.insert(reader.entryStart(entry)).second) continue;
    const int shapeFrames = reader.loadShape(entry);
    frames += shapeFrames;
    if (frames > kMostFrames) return false;
    for (int frame = 0; frame < shapeFrames; ++frame) {
      reader.loadFrame(frame);
      pixels += std::int64_t{std::max<std::int16_t>(reader.header().width, 0)} *
                std::max<std::int16_t>(reader.header().height, 0);
      if (pixels > kMostPixels) return false;
    }
  }
  return true;
}

struct SpritesRun {
  int status = 0;
  std::string errors;
};

SpritesRun sprites(const GameFolder& game, const std::vector<std::string>& arguments) {
  std::ostringstream errors;
  std::ostringstream output;
  const qzgfx::fixtures::InFolder in(game.path());
  const int status = qzgfx::runSprites(arguments, errors, output);
  return {status, errors.str()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static PaletteFolder palette;
  const GameFolder& game = palette.folder;
  const std::filesystem::path archive = game.path() / "STATIC" / kArchiveName;
  palette.folder.writeFile(std::filesystem::path("STATIC") / kArchiveName, {data, data + size});
  if (!smallEnough(archive)) return 0;
  std::filesystem::remove_all(game.path() / "out");

  // Two jobs, so that the workers' reading of the archive is fuzzed too.
  const auto sheet = sprites(game, {"-q", "sheet", "--jobs", "2", "sheet.png"});
  const bool sheetDrawn = sheet.status == 0 || sheet.status == qzgfx::sprites::kDamagedArchive;
  if (!sheetDrawn && sheet.errors.find("holds no frame to show") == std::string::npos)
    fail("the sheet failed: " + sheet.errors);
  const auto exported = sprites(game, {"-q", "export", "--archive", "shapes", "--jobs", "2", "out"});
  // Only a frame that the export says it cannot carry may keep it from
  // coming back; a damaged archive comes back as the viewer draws it.
  if (exported.status == qzgfx::sprites::kSomeFramesNotCarried) return 0;
  if (exported.status == qzgfx::sprites::kDamagedArchive) {
    if (exported.errors.find("\"notCarried\"") != std::string::npos) return 0;
  } else if (exported.status != 0) {
    fail("the export failed: " + exported.errors);
  }
  const auto imported = sprites(game, {"-q", "import", "out/QZSHAPES.json", "rebuilt.FLX"});
  if (imported.status != 0) fail("the unedited export does not import: " + imported.errors);
  if (!(qzgfx::fixtures::decodeArchive(archive) == qzgfx::fixtures::decodeArchive(game.path() / "rebuilt.FLX")))
    fail("the imported export draws otherwise than the archive");
  return 0;
}

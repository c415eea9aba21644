// The input is the game's "QZSHAPES.FLX": the viewer opens it and shows every
// frame of every entry, as a user stepping through the archive with Right would.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>

#include "archive/archive_index.h"
#include "archive/shape_frames.h"
#include "fuzz_target.h"
#include "support/game_folder.h"

namespace {

using qzgfx::testing::GameFolder;

constexpr char kArchiveName[] = "QZSHAPES.FLX";
// Frames shown of one input: a few bytes can make thousands of entries and
// frames that all point at the same data, and showing them again teaches
// the fuzzer nothing new.
constexpr int kMostFramesShown = 64;

struct PaletteFolder {
  PaletteFolder() { folder.writePalette(qzgfx::testing::testPalette()); }
  GameFolder folder;
};

// The frames the viewer steps through from its first frame until Right has
// come round to it again: every frame of every entry with data, and one
// empty view for an entry whose shape has none.
int framesToShow(const std::filesystem::path& archivePath) {
  qzgfx::InputFile archive;
  if (!archive.open(archivePath)) return 0;
  const auto index = std::make_unique<qzgfx::ArchiveIndex>();
  const auto frames = std::make_unique<qzgfx::ShapeFrameTable>();
  const int lastEntry = qzgfx::readArchiveIndex(archive, *index);
  int shown = 0;
  for (int entry = 0; entry <= lastEntry && shown < kMostFramesShown; ++entry) {
    if (index->sizes[entry] < 1) continue;
    shown += std::max<int>(1, qzgfx::readShapeFrameTable(archive, index->starts[entry], *frames));
  }
  return std::min(shown, kMostFramesShown);
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static PaletteFolder game;
  game.folder.writeFile(std::filesystem::path("STATIC") / kArchiveName, {data, data + size});

  // The first frame is shown at the start, and the last Right comes back to it.
  const int frames = framesToShow(game.folder.path() / "STATIC" / kArchiveName);
  const qzgfx::KeyScript script(frames, {qzgfx::keys::right, 0});
  const auto run = qzgfx::testing::runViewerIn(game.folder, script);

  // Damaged data may end the program, but only through its own exits.
  if (run.exitStatus == 0) return 0;
  const std::string message = run.trimmedText(1);
  if (message != "STATIC\\QZSHAPES.FLX holds no images!" && !message.starts_with("Unknown compression type:"))
    fail(("the viewer failed with \"" + message + "\"").c_str());
  return 0;
}

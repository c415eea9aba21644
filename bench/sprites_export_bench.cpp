// How long exporting every frame of the demo's QZSHAPES.FLX takes, against
// libpng encoding the very same pictures alone, measured side by side.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "demo/demo_art.h"
#include "demo/demo_palette.h"
#include "libpng_alone.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

void BM_ExportDemoShapesAgainstLibpng(benchmark::State& state) {
  fixtures::GameFolder game;
  game.writePalette(demo::demoPalette());
  game.writeArchive("QZSHAPES.FLX", demo::demoShapes());
  const std::vector<bench::IndexedPicture> pictures = bench::archivePictures(game.path() / "STATIC/QZSHAPES.FLX");
  const auto colours = bench::pngColours(demo::demoPalette());
  // Each run exports into a new folder, as a user's first export does: in
  // the temporary folder, or with the argument 1 in /dev/shm, a file system
  // in memory, which shows how much of the time goes to making the files.
  std::filesystem::path output = game.path() / "out";
  if (state.range(0) == 1) {
    std::string pattern = "/dev/shm/qzgfx-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      state.SkipWithError("no /dev/shm");
      return;
    }
    output = std::filesystem::path(pattern) / "out";
  }
  const std::vector<std::string> exportShapes = {"--quiet",   "export", "--game",       game.path().string(),
                                                 "--archive", "shapes", output.string()};
  bench::measureExportAgainstLibpng(state, exportShapes, output, pictures, colours);
  if (state.range(0) == 1) std::filesystem::remove_all(output.parent_path());
}
BENCHMARK(BM_ExportDemoShapesAgainstLibpng)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("shm")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qzgfx

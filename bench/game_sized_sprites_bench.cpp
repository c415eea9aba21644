// The sprite tool on an archive of a real game's size, 1,999 shapes of 4 to
// 12 frames (some 15,700 frames), against libpng alone encoding the same
// pictures on one thread, measured side by side in each iteration.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "libpng_alone.h"
#include "ordered_jobs.h"
#include "sprites.h"
#include "support/game_folder.h"
#include "support/sprite_art.h"

namespace qzgfx {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kGameShapes = 1999;
// The goal: within 2.8/N of libpng's time on N cores, counting at most 8.
constexpr double kGoalTimesCores = 2.8;
constexpr int kMostCoresCounted = 8;

// The archive, written once for all the benchmarks, with the pictures libpng encodes.
struct GameSizedArchive {
  GameSizedArchive() {
    game.writePalette(fixtures::testPalette());
    game.writeArchive("QZSHAPES.FLX", fixtures::gameSizedShapes(kGameShapes, 1999));
    pictures = bench::archivePictures(game.path() / "STATIC/QZSHAPES.FLX");
    colours = bench::pngColours(fixtures::testPalette());
  }

  fixtures::GameFolder game;
  std::vector<bench::IndexedPicture> pictures;
  std::array<png_color, kPaletteEntries> colours{};
};

const GameSizedArchive& gameSizedArchive() {
  static const GameSizedArchive archive;
  return archive;
}

// A new folder for each run's output: below the temporary folder, or in
// /dev/shm, a file system in memory, which shows what making the files costs.
std::filesystem::path outputFolder(const GameSizedArchive& archive, bool inMemory) {
  if (!inMemory) return archive.game.path() / "out";
  std::string pattern = "/dev/shm/qzgfx-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return std::filesystem::path(pattern) / "out";
}

int coresCounted() { return std::min(machineCores(), kMostCoresCounted); }

void BM_GameSizedExportAgainstLibpng(benchmark::State& state) {
  const GameSizedArchive& archive = gameSizedArchive();
  const int jobs = state.range(0) == 0 ? machineCores() : static_cast<int>(state.range(0));
  const std::filesystem::path output = outputFolder(archive, state.range(1) == 1);
  if (output.empty()) {
    state.SkipWithError("no /dev/shm");
    return;
  }
  const std::vector<std::string> exportShapes = {"--quiet",      "export", "--game", archive.game.path().string(),
                                                 "--archive",    "shapes", "--jobs", std::to_string(jobs),
                                                 output.string()};
  Clock::duration exporting{};
  Clock::duration encoding{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const int status = runSprites(exportShapes, std::cerr);
    const Clock::time_point exported = Clock::now();
    if (status != 0) {
      state.SkipWithError("the export failed");
      break;
    }
    std::size_t bytes = 0;
    for (const bench::IndexedPicture& picture : archive.pictures)
      bytes += bench::encodeWithLibpng(picture, archive.colours);
    benchmark::DoNotOptimize(bytes);
    exporting += exported - start;
    encoding += Clock::now() - exported;
    state.SetIterationTime(std::chrono::duration<double>(exported - start).count());
    std::filesystem::remove_all(output);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["frames"] = static_cast<double>(archive.pictures.size());
  state.counters["jobs"] = jobs;
  state.counters["export_ms"] = std::chrono::duration<double, std::milli>(exporting).count() / iterations;
  state.counters["libpng_ms"] = std::chrono::duration<double, std::milli>(encoding).count() / iterations;
  state.counters["export_to_libpng"] =
      std::chrono::duration<double>(exporting).count() / std::chrono::duration<double>(encoding).count();
  state.counters["goal"] = kGoalTimesCores / std::min(jobs, coresCounted());
  if (state.range(1) == 1) std::filesystem::remove_all(output.parent_path());
}
BENCHMARK(BM_GameSizedExportAgainstLibpng)
    ->ArgNames({"jobs", "shm"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qzgfx

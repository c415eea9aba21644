// The sprite tool on an archive of a real game's size, 1,999 shapes of 4 to
// 12 frames (16,032 frames), against libpng alone encoding the same
// pictures on one thread and against making the same files, measured side
// by side in each iteration.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "game_sized_archive.h"
#include "libpng_alone.h"
#include "sprites.h"
#include "sprites/ordered_jobs.h"

namespace qzgfx {
namespace {

using Clock = std::chrono::steady_clock;

using bench::GameSizedArchive;
using bench::gameSizedArchive;
using bench::pagesIn;

// A new folder for each run's output: below the temporary folder, or in
// /dev/shm, a file system in memory, which shows what making the files costs.
std::filesystem::path outputFolder(const GameSizedArchive& archive, bool inMemory) {
  if (!inMemory) return archive.game.path() / "out";
  std::string pattern = "/dev/shm/qzgfx-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return std::filesystem::path(pattern) / "out";
}

void BM_GameSizedExportAgainstLibpng(benchmark::State& state) {
  const GameSizedArchive& archive = gameSizedArchive();
  const int jobs = state.range(0) == 0 ? sprites::machineCores() : static_cast<int>(state.range(0));
  const std::filesystem::path output = outputFolder(archive, state.range(1) == 1);
  if (output.empty()) {
    state.SkipWithError("no /dev/shm");
    return;
  }
  const std::vector<std::string> exportShapes = {"--quiet",      "export", "--game", archive.game.path().string(),
                                                 "--archive",    "shapes", "--jobs", std::to_string(jobs),
                                                 output.string()};
  bench::measureExportAgainstLibpng(state, exportShapes, output, archive.pictures, archive.colours, jobs);
  state.counters["jobs"] = jobs;
  if (state.range(1) == 1) std::filesystem::remove_all(output.parent_path());
}
BENCHMARK(BM_GameSizedExportAgainstLibpng)
    ->ArgNames({"jobs", "shm"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({8, 0})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The sheet as one picture, as it was written before it came on pages: the
// pages one under another in the width of the widest (all rows of frames
// are laid out to the same width, so this is the same picture but for the
// pages' margins).
bench::RgbPage pagesAsOnePicture(const std::vector<bench::RgbPage>& pages) {
  bench::RgbPage picture;
  for (const bench::RgbPage& page : pages) {
    picture.width = std::max(picture.width, page.width);
    picture.height += page.height;
  }
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(picture.width);
  picture.pixels.assign(rowBytes * picture.height, 0);
  std::size_t at = 0;
  for (const bench::RgbPage& page : pages) {
    const std::size_t pageRowBytes = 3 * static_cast<std::size_t>(page.width);
    for (int row = 0; row < page.height; ++row, at += rowBytes)
      std::copy_n(page.pixels.begin() + static_cast<std::ptrdiff_t>(pageRowBytes * row), pageRowBytes,
                  picture.pixels.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return picture;
}

std::size_t bytesBelow(const std::filesystem::path& folder) {
  std::size_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) bytes += entry.file_size();
  return bytes;
}

void BM_GameSizedSheetAgainstLibpng(benchmark::State& state) {
  const std::vector<bench::RgbPage>& pages = bench::gameSizedSheetPages();
  if (pages.empty()) {
    state.SkipWithError("the sheet failed");
    return;
  }
  const bench::RgbPage single = pagesAsOnePicture(pages);
  // The pages' bytes as the sheet wrote them before: RGB, unfiltered, zlib's level 6.
  std::size_t bytesBefore = 0;
  for (const bench::RgbPage& page : pages)
    bytesBefore += bench::encodeRgbWithLibpng(page.pixels, page.width, page.height, bench::RgbFiltering::None);
  const std::filesystem::path output = gameSizedArchive().game.path() / "sheet";
  const int jobs = sprites::machineCores();
  Clock::duration drawing{};
  Clock::duration encoding{};
  std::size_t bytes = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const bool drawn = bench::drawGameSizedSheet(output, jobs);
    const Clock::time_point end = Clock::now();
    if (!drawn) {
      state.SkipWithError("the sheet failed");
      break;
    }
    benchmark::DoNotOptimize(bench::encodeRgbWithLibpng(single.pixels, single.width, single.height));
    drawing += end - start;
    encoding += Clock::now() - end;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    bytes = bytesBelow(output);
    std::filesystem::remove_all(output);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["pages"] = static_cast<double>(pages.size());
  state.counters["single_height"] = single.height;
  state.counters["jobs"] = jobs;
  state.counters["sheet_ms"] = std::chrono::duration<double, std::milli>(drawing).count() / iterations;
  state.counters["libpng_ms"] = std::chrono::duration<double, std::milli>(encoding).count() / iterations;
  state.counters["sheet_to_libpng"] =
      std::chrono::duration<double>(drawing).count() / std::chrono::duration<double>(encoding).count();
  state.counters["sheet_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["before_MB"] = static_cast<double>(bytesBefore) / 1e6;
  state.counters["bytes_to_before"] = static_cast<double>(bytes) / static_cast<double>(bytesBefore);
}
BENCHMARK(BM_GameSizedSheetAgainstLibpng)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qzgfx

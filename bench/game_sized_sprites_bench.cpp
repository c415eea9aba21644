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

#include "game_sized_archive.h"
#include "libpng_alone.h"
#include "sprites.h"
#include "sprites/ordered_jobs.h"

namespace qzgfx {
namespace {

using Clock = std::chrono::steady_clock;

// The goal: within 2.8/N of libpng's time on N cores, counting at most 8.
constexpr double kGoalTimesCores = 2.8;
constexpr int kMostCoresCounted = 8;

using bench::GameSizedArchive;
using bench::gameSizedArchive;

// A new folder for each run's output: below the temporary folder, or in
// /dev/shm, a file system in memory, which shows what making the files costs.
std::filesystem::path outputFolder(const GameSizedArchive& archive, bool inMemory) {
  if (!inMemory) return archive.game.path() / "out";
  std::string pattern = "/dev/shm/qzgfx-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return std::filesystem::path(pattern) / "out";
}

int coresCounted() { return std::min(sprites::machineCores(), kMostCoresCounted); }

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
  bench::measureExportAgainstLibpng(state, exportShapes, output, archive.pictures, archive.colours);
  state.counters["jobs"] = jobs;
  state.counters["goal"] = kGoalTimesCores / std::min(jobs, coresCounted());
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
// pages, read back, one under another in the width of the widest (all rows
// of frames are laid out to the same width, so this is the same picture but
// for the pages' margins).
struct SinglePicture {
  std::vector<std::uint8_t> pixels;
  int width = 0;
  int height = 0;
};

SinglePicture pagesAsOnePicture(const std::vector<std::filesystem::path>& pages) {
  std::vector<std::pair<png_image, std::vector<std::uint8_t>>> read;
  SinglePicture picture;
  for (const std::filesystem::path& page : pages) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, page.c_str()) == 0) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return {};
    picture.width = std::max(picture.width, static_cast<int>(image.width));
    picture.height += static_cast<int>(image.height);
    read.emplace_back(image, std::move(pixels));
  }
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(picture.width);
  picture.pixels.assign(rowBytes * picture.height, 0);
  std::size_t at = 0;
  for (const auto& [image, pixels] : read) {
    for (std::size_t row = 0; row < image.height; ++row, at += rowBytes)
      std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(3 * image.width * row), 3 * image.width,
                  picture.pixels.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return picture;
}

std::vector<std::filesystem::path> pagesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> pages;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) pages.push_back(entry.path());
  std::sort(pages.begin(), pages.end());
  return pages;
}

void BM_GameSizedSheetAgainstLibpng(benchmark::State& state) {
  const GameSizedArchive& archive = gameSizedArchive();
  const std::filesystem::path output = archive.game.path() / "sheet";
  auto sheet = [&archive, &output](int jobs) {
    std::filesystem::create_directories(output);
    return runSprites({"--quiet", "sheet", "--game", archive.game.path().string(), "--jobs", std::to_string(jobs),
                       (output / "sheet.png").string()},
                      std::cerr);
  };
  if (sheet(1) != 0) {
    state.SkipWithError("the sheet failed");
    return;
  }
  const std::vector<std::filesystem::path> pages = pagesIn(output);
  const SinglePicture single = pagesAsOnePicture(pages);
  std::filesystem::remove_all(output);
  const int jobs = sprites::machineCores();
  Clock::duration drawing{};
  Clock::duration encoding{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const int status = sheet(jobs);
    const Clock::time_point drawn = Clock::now();
    if (status != 0) {
      state.SkipWithError("the sheet failed");
      break;
    }
    benchmark::DoNotOptimize(bench::encodeRgbWithLibpng(single.pixels, single.width, single.height));
    drawing += drawn - start;
    encoding += Clock::now() - drawn;
    state.SetIterationTime(std::chrono::duration<double>(drawn - start).count());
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
}
BENCHMARK(BM_GameSizedSheetAgainstLibpng)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qzgfx

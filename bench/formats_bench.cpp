// The atlas and the Aseprite files of the archive of a real game's size: the
// atlas against libpng alone encoding the same pages on one thread, and the
// Aseprite export against the PNG export, measured side by side in each
// iteration.
#include <benchmark/benchmark.h>
#include <png.h>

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

struct Page {
  std::vector<std::uint8_t> pixels;
  int width = 0;
  int height = 0;
};

// The atlas's pages as RGBA, read back.
std::vector<Page> pagesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".png") names.push_back(entry.path());
  // A directory is listed in no particular order, so sorting makes the order of the pages
  // repeatable.
  std::sort(names.begin(), names.end());
  std::vector<Page> pages;
  for (const std::filesystem::path& name : names) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // One unreadable page gives an empty result, never a partial list. libpng checks the version
    // set above and fills in the width and height here.
    if (png_image_begin_read_from_file(&image, name.c_str()) == 0) return {};
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE depends on the format, so the format is set first: with four bytes a pixel, a
    // page of 100 by 50 takes 20,000 bytes.
    Page page{std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image)), static_cast<int>(image.width),
              static_cast<int>(image.height)};
    if (png_image_finish_read(&image, nullptr, page.pixels.data(), 0, nullptr) == 0) return {};
    pages.push_back(std::move(page));
  }
  return pages;
}

void BM_GameSizedAtlasAgainstLibpng(benchmark::State& state) {
  const bench::GameSizedArchive& archive = bench::gameSizedArchive();
  const std::filesystem::path output = archive.game.path() / "atlas";
  // The argument 0 stands for as many jobs as sprites::machineCores gives; any other value is the
  // number of jobs itself.
  const int jobs = state.range(0) == 0 ? sprites::machineCores() : static_cast<int>(state.range(0));
  // Makes the output folder on every call, because the folder is removed after each run. The
  // result is the tool's status, 0 on success.
  auto atlas = [&](int threads) {
    std::filesystem::create_directories(output);
    return runSprites({"--quiet", "atlas", "--game", archive.game.path().string(), "--jobs", std::to_string(threads),
                       (output / "atlas.png").string()},
                      std::cerr);
  };
  // An untimed run on one thread supplies the pages that libpng encodes in every iteration. Its
  // files are removed again before the timing starts, so the first timed run begins without them.
  if (atlas(1) != 0) {
    state.SkipWithError("the atlas failed");
    return;
  }
  const std::vector<Page> pages = pagesIn(output);
  std::filesystem::remove_all(output);
  Clock::duration packing{};
  Clock::duration encoding{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const int status = atlas(jobs);
    const Clock::time_point packed = Clock::now();
    if (status != 0) {
      state.SkipWithError("the atlas failed");
      // SkipWithError does not leave the loop by itself, so the break is needed.
      break;
    }
    std::size_t bytes = 0;
    // Encodes the pages one after another on this thread, whatever the number of jobs, so the
    // bound stays the same for every argument. The summed size goes to DoNotOptimize to keep the
    // work from being dropped.
    for (const Page& page : pages) bytes += bench::encodeRgbaWithLibpng(page.pixels, page.width, page.height);
    benchmark::DoNotOptimize(bytes);
    packing += packed - start;
    encoding += Clock::now() - packed;
    // Only the atlas run is reported as the iteration's time; the libpng time reaches the counters
    // alone. Removing the output comes after both spans.
    state.SetIterationTime(std::chrono::duration<double>(packed - start).count());
    std::filesystem::remove_all(output);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["pages"] = static_cast<double>(pages.size());
  state.counters["jobs"] = jobs;
  state.counters["atlas_ms"] = std::chrono::duration<double, std::milli>(packing).count() / iterations;
  state.counters["libpng_ms"] = std::chrono::duration<double, std::milli>(encoding).count() / iterations;
  // Both sums cover the same iterations, so the ratio needs no division by their number: 600 ms
  // against 400 ms over two iterations shows as 300, 200 and 1.5.
  state.counters["atlas_to_libpng"] =
      std::chrono::duration<double>(packing).count() / std::chrono::duration<double>(encoding).count();
}
BENCHMARK(BM_GameSizedAtlasAgainstLibpng)
    ->ArgName("jobs")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_GameSizedAsepriteAgainstPngExport(benchmark::State& state) {
  const bench::GameSizedArchive& archive = bench::gameSizedArchive();
  const std::filesystem::path output = archive.game.path() / "formats";
  const std::string jobs = std::to_string(state.range(0) == 0 ? sprites::machineCores() : state.range(0));
  // The command's name is also the name of its output folder, so the two exports write to
  // formats/aseprite and formats/export and never mix their files.
  auto run = [&](const char* command) {
    return runSprites({"--quiet", command, "--game", archive.game.path().string(), "--archive", "shapes", "--jobs",
                       jobs, (output / command).string()},
                      std::cerr);
  };
  Clock::duration aseprite{};
  Clock::duration pngs{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const int asepriteStatus = run("aseprite");
    const Clock::time_point written = Clock::now();
    const int exportStatus = run("export");
    const Clock::time_point exported = Clock::now();
    // Checked only after both commands have run and before either sum grows, so a failed iteration
    // adds to neither side of the ratio.
    if (asepriteStatus != 0 || exportStatus != 0) {
      state.SkipWithError("a command failed");
      break;
    }
    aseprite += written - start;
    pngs += exported - written;
    state.SetIterationTime(std::chrono::duration<double>(written - start).count());
    // Removes the output of both commands at once, so every iteration starts without files from
    // the one before.
    std::filesystem::remove_all(output);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["aseprite_ms"] = std::chrono::duration<double, std::milli>(aseprite).count() / iterations;
  state.counters["export_ms"] = std::chrono::duration<double, std::milli>(pngs).count() / iterations;
  state.counters["aseprite_to_export"] =
      std::chrono::duration<double>(aseprite).count() / std::chrono::duration<double>(pngs).count();
}
BENCHMARK(BM_GameSizedAsepriteAgainstPngExport)
    ->ArgName("jobs")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qzgfx

// How long exporting every frame of the demo's QZSHAPES.FLX takes, against
// libpng encoding the very same pictures alone, measured side by side.
#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>

#include "archive/archive_reader.h"
#include "demo_art.h"
#include "demo_palette.h"
#include "frame_capture.h"
#include "sprites.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

// A frame's picture as the PNG holds it: indices, with one for the gaps.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;
  int transparent = -1;
};

std::vector<IndexedPicture> demoPictures(const std::filesystem::path& archivePath) {
  std::vector<IndexedPicture> pictures;
  ArchiveReader reader;
  reader.open(archivePath);
  for (int entry = 0; entry < reader.entryCount(); ++entry) {
    if (reader.isEmpty(entry)) continue;
    for (int frame = 0, frames = reader.loadShape(entry); frame < frames; ++frame) {
      reader.loadFrame(frame);
      const FrameImage image = captureFrame(reader.file(), reader.header(), reader.rows());
      if (image.width == 0 || image.height == 0) continue;
      std::array<bool, kPaletteEntries> used{};
      for (const int pixel : image.pixels)
        if (pixel != FrameImage::kTransparent) used[pixel] = true;
      IndexedPicture picture{image.width, image.height, {}, -1};
      if (std::count(image.pixels.begin(), image.pixels.end(), FrameImage::kTransparent) > 0)
        picture.transparent = static_cast<int>(std::find(used.begin(), used.end(), false) - used.begin());
      for (const int pixel : image.pixels)
        picture.indices.push_back(
            static_cast<std::uint8_t>(pixel == FrameImage::kTransparent ? picture.transparent : pixel));
      pictures.push_back(std::move(picture));
    }
  }
  return pictures;
}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  file->insert(file->end(), data, data + length);
}

// libpng alone, with the export's settings: 8-bit indices, the whole palette, tRNS for the gaps.
std::size_t encodeWithLibpng(const IndexedPicture& picture, const std::array<png_color, kPaletteEntries>& colours) {
  std::vector<std::uint8_t> file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 0;
  }
  png_set_write_fn(png, &file, appendBytes, nullptr);
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours.data(), kPaletteEntries);
  std::array<png_byte, kPaletteEntries> alpha{};
  alpha.fill(255);
  if (picture.transparent >= 0) {
    alpha[picture.transparent] = 0;
    png_set_tRNS(png, info, alpha.data(), picture.transparent + 1, nullptr);
  }
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) png_write_row(png, picture.indices.data() + y * picture.width);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file.size();
}

void BM_ExportDemoShapesAgainstLibpng(benchmark::State& state) {
  fixtures::GameFolder game;
  game.writePalette(demo::demoPalette());
  game.writeArchive("QZSHAPES.FLX", demo::demoShapes());
  const std::vector<IndexedPicture> pictures = demoPictures(game.path() / "STATIC/QZSHAPES.FLX");
  std::array<png_color, kPaletteEntries> colours{};
  const auto widened = widenedPalette(demo::demoPalette());
  std::transform(widened.begin(), widened.end(), colours.begin(), [](const RgbColour& colour) {
    return png_color{colour.red, colour.green, colour.blue};
  });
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
  using Clock = std::chrono::steady_clock;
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
    for (const IndexedPicture& picture : pictures) bytes += encodeWithLibpng(picture, colours);
    benchmark::DoNotOptimize(bytes);
    const Clock::time_point encoded = Clock::now();
    exporting += exported - start;
    encoding += encoded - exported;
    state.SetIterationTime(std::chrono::duration<double>(exported - start).count());
    std::filesystem::remove_all(output);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["frames"] = static_cast<double>(pictures.size());
  state.counters["export_ms"] = std::chrono::duration<double, std::milli>(exporting).count() / iterations;
  state.counters["libpng_ms"] = std::chrono::duration<double, std::milli>(encoding).count() / iterations;
  state.counters["export_to_libpng"] =
      std::chrono::duration<double>(exporting).count() / std::chrono::duration<double>(encoding).count();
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

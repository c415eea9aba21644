// What an import costs where one picture is named by many frames, against
// decoding that picture once with libpng's reader alone, side by side in
// each iteration: each picture file is read and decoded once, whatever the
// number of frames that name it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/png_files.h"
#include "platform/palette.h"
#include "sprites.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 16000;
constexpr int kHeight = 200;

// A wide picture, nearly all gaps, whose PNG is small and whose pixels are
// many: what costs the decoding, not the reading.
std::vector<std::uint8_t> widePicture() {
  const auto colours = widenedPalette(fixtures::testPalette());
  PngWriter writer(kWidth, kHeight, PngPixels::Indexed, &colours, 0);
  std::vector<std::uint8_t> row(kWidth, 0);
  for (int y = 0; y < kHeight; ++y) {
    row[static_cast<std::size_t>(y * 31 % kWidth)] = static_cast<std::uint8_t>(1 + y % 200);
    writer.writeRow(row);
    row.assign(kWidth, 0);
  }
  return writer.finish();
}

// A manifest of one entry whose frames all name the picture, each at
// offsets of its own.
std::string manifest(int frames) {
  std::ostringstream text;
  text << "{\"entryCount\": 1, \"entries\": [{\"entry\": 0, \"frames\": [";
  for (int frame = 0; frame < frames; ++frame)
    text << (frame == 0 ? "" : ", ") << "{\"file\": \"wide.png\", \"xOffset\": " << frame << ", \"yOffset\": 0}";
  text << "]}], \"palette\": \"";
  for (const std::uint8_t component : fixtures::testPalette()) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", component);
    text << hex;
  }
  text << "\"}\n";
  return text.str();
}

// Argument: the frames that name the picture.
void BM_ImportOfOnePictureNamedByManyFrames(benchmark::State& state) {
  fixtures::GameFolder game;
  const std::vector<std::uint8_t> png = widePicture();
  game.writeFile("wide.png", png);
  const std::string text = manifest(static_cast<int>(state.range(0)));
  game.writeFile("m.json", {text.begin(), text.end()});
  double importSeconds = 0;
  double decodeSeconds = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    std::ostringstream said;
    {
      const fixtures::InFolder in(game.path());
      if (runSprites({"-q", "import", "m.json", "out.FLX"}, said, said) != 0) state.SkipWithError(said.str().c_str());
    }
    const double imported = std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    std::string problem;
    benchmark::DoNotOptimize(readPng(png, problem));
    const double decoded = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(imported);
    importSeconds += imported;
    decodeSeconds += decoded;
  }
  state.counters["png_KB"] = static_cast<double>(png.size()) / 1e3;
  state.counters["import_to_one_decode"] = importSeconds / decodeSeconds;
}
BENCHMARK(BM_ImportOfOnePictureNamedByManyFrames)
    ->Arg(1)
    ->Arg(40)
    ->Arg(500)
    ->ArgName("frames")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace qzgfx

// How fast the whole viewer is on the demo game folder: start-up to the
// first frame shown, every frame of the demo shapes drawn in turn, and the
// viewer stepping through a shape as a user holding Right would.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "archive/archive_writer.h"
#include "cycle/key_loop.h"
#include "cycle/startup.h"
#include "demo/demo_data.h"
#include "platform/program.h"
#include "support/game_folder.h"
#include "viewer/view_area.h"

namespace qzgfx {
namespace {

bool writeDemo(const fixtures::GameFolder& folder, benchmark::State& state) {
  std::ostringstream errors;
  if (writeDemoGameFolder(folder.path(), errors)) return true;
  state.SkipWithError(errors.str().c_str());
  return false;
}

// Brings a fresh viewer as far as its first frame on the screen.
bool showFirstFrame(Viewer& viewer) {
  return StartUp(viewer) == Step::OpenArchive && OpenArchive(viewer) == Step::LoadShape &&
         LoadShape(viewer) == Step::DrawFrame && DrawFrame(viewer) == Step::AwaitKey;
}

void BM_StartUpToFirstFrame(benchmark::State& state) {
  fixtures::GameFolder folder;
  if (!writeDemo(folder, state)) return;
  const fixtures::InFolder in(folder.path());
  for (auto _ : state) {
    HeadlessPlatform platform;
    const auto viewer = std::make_unique<Viewer>(platform);
    if (!showFirstFrame(*viewer)) state.SkipWithError("the first frame was not shown");
    benchmark::DoNotOptimize(platform.display().pixels().data());
  }
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMicrosecond);

// Every frame of every entry of the demo QZSHAPES.FLX, each drawn as the
// viewer draws it; items per second are frames per second.
void BM_DemoShapesSweep(benchmark::State& state) {
  fixtures::GameFolder folder;
  if (!writeDemo(folder, state)) return;
  const fixtures::InFolder in(folder.path());
  HeadlessPlatform platform;
  const auto viewer = std::make_unique<Viewer>(platform);
  if (!showFirstFrame(*viewer)) {
    state.SkipWithError("the first frame was not shown");
    return;
  }
  ShownImage& shown = viewer->state.shown;
  std::int64_t frames = 0;
  for (auto _ : state) {
    for (int entry = 0; entry < viewer->archive.entryCount(); ++entry) {
      if (viewer->archive.isEmpty(entry)) continue;
      shown.entryIndex = static_cast<std::int16_t>(entry);
      shown.direction = 1;
      LoadShape(*viewer);
      for (int frame = 0; frame < viewer->archive.frameCount(); ++frame) {
        shown.frameIndex = static_cast<std::int16_t>(frame);
        DrawFrame(*viewer);
        ++frames;
      }
    }
    benchmark::DoNotOptimize(platform.display().pixels().data());
  }
  state.SetItemsProcessed(frames);
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DemoShapesSweep)->Unit(benchmark::kMillisecond);

// A picture with runs, gaps and repeats, as game art has.
FrameImage sceneryImage(int width, int height) {
  FrameImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x / 7 + y / 5) % 4 != 0) image.at(x, y) = (x / 9) % 3 == 0 ? 100 + y % 16 : 40 + (x * y) % 50;
  return image;
}

void BM_StepThroughFrames(benchmark::State& state) {
  fixtures::GameFolder folder;
  folder.writePalette(fixtures::testPalette());
  EncodedShape shape;
  for (int frame = 0; frame < 16; ++frame)
    shape.frames.push_back(encodeFrame(sceneryImage(120 + frame, 90), Compression::Rle, 60, 89));
  folder.writeArchive("QZSHAPES.FLX", {std::nullopt, shape, shape});
  const KeyScript script(200, KeyScriptItem{keys::right, 0});
  const fixtures::InFolder in(folder.path());
  for (auto _ : state) {
    HeadlessPlatform platform(script);
    benchmark::DoNotOptimize(runViewer(platform));
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_StepThroughFrames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qzgfx

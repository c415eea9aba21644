// How fast frames are read and drawn: one frame straight from the archive,
// and the whole viewer stepping through a shape as a user holding Right would.
#include <benchmark/benchmark.h>

#include "archive/archive_index.h"
#include "archive/archive_writer.h"
#include "archive/frame_decoder.h"
#include "support/game_folder.h"
#include "viewer/run.h"

namespace qzgfx {
namespace {

// A picture with runs, gaps and repeats, as game art has.
FrameImage sceneryImage(int width, int height) {
  FrameImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x / 7 + y / 5) % 4 != 0) image.at(x, y) = (x / 9) % 3 == 0 ? 100 + y % 16 : 40 + (x * y) % 50;
  return image;
}

void BM_DecodeFrame(benchmark::State& state) {
  const auto compression = static_cast<Compression>(state.range(0));
  testing::GameFolder folder;
  folder.writeArchive("QZSHAPES.FLX", {EncodedShape{{encodeFrame(sceneryImage(300, 180), compression, 150, 170)}}});
  InputFile archive;
  archive.open(folder.path() / "STATIC/QZSHAPES.FLX");
  ArchiveIndex index;
  readArchiveIndex(archive, index);
  ShapeFrameTable frames;
  const std::int16_t frameCount = readShapeFrameTable(archive, index.starts[0], frames);
  Display display;
  display.enterGraphicsMode();
  FrameHeader header;
  RowStartTable rows;
  for (auto _ : state) {
    readFrameHeader(archive, frames, frameCount, 0, header, rows);
    decodeFrame(archive, header, rows, 160 - header.xOffset, 158 - header.yOffset, display);
    benchmark::DoNotOptimize(display.pixels().data());
  }
  state.SetItemsProcessed(state.iterations() * 300 * 180);
}
BENCHMARK(BM_DecodeFrame)->Arg(0)->Arg(1)->ArgName("rle");

void BM_StepThroughFrames(benchmark::State& state) {
  testing::GameFolder folder;
  folder.writePalette(testing::testPalette());
  EncodedShape shape;
  for (int frame = 0; frame < 16; ++frame)
    shape.frames.push_back(encodeFrame(sceneryImage(120 + frame, 90), Compression::Rle, 60, 89));
  folder.writeArchive("QZSHAPES.FLX", {std::nullopt, shape, shape});
  const KeyScript script(200, KeyScriptItem{keys::right, 0});
  const testing::InFolder in(folder.path());
  for (auto _ : state) {
    HeadlessPlatform platform(script);
    benchmark::DoNotOptimize(runViewer(platform));
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_StepThroughFrames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qzgfx

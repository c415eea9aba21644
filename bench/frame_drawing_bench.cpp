// How close drawing one frame comes to the cost of just moving its pixels:
// DrawFrame of a dense frame, or of one drawn as sprites are (runs of 1 to 8
// pixels, a fifth of them gaps), beside the bound, a fill of the view
// area's interior and a row-by-row copy of the frame's pixels onto the
// screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "archive/archive_writer.h"
#include "cycle/key_loop.h"
#include "cycle/startup.h"
#include "support/game_folder.h"
#include "support/sprite_art.h"
#include "viewer/view_area.h"

namespace qzgfx {
namespace {

constexpr int kViewWidth = kViewRight - kViewLeft + 1;
constexpr int kViewHeight = kViewBottom - kViewTop + 1;
constexpr int kOriginX = 160;
constexpr int kOriginY = 158;

// Every pixel set, in stretches of one colour between stretches of changing
// ones, as drawn game art has; RLE stores it as repeats and literal runs.
FrameImage denseImage(int width, int height) {
  FrameImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.at(x, y) = (x / 9) % 3 == 0 ? 100 + y % 16 : 40 + (x * y + x) % 50;
  return image;
}

// The least that drawing a frame can cost: the interior filled row by row
// and the frame's rows copied onto it.
class MemoryBound {
 public:
  MemoryBound(const FrameImage& image, int left, int top) : width_(image.width), height_(image.height) {
    pixels_.assign(image.pixels.begin(), image.pixels.end());
    left_ = left;
    top_ = top;
  }

  void draw() {
    // Lengths the compiler cannot see, so that these are the C library's
    // memset and memcpy rather than its own slower block moves.
    std::size_t viewWidth = kViewWidth;
    std::size_t frameWidth = static_cast<std::size_t>(width_);
    benchmark::DoNotOptimize(viewWidth);
    benchmark::DoNotOptimize(frameWidth);
    for (int y = kViewTop; y < kViewTop + kViewHeight; ++y)
      std::memset(screen_.data() + y * kScreenWidth + kViewLeft, 255, viewWidth);
    for (int row = 0; row < height_; ++row)
      std::memcpy(screen_.data() + (top_ + row) * kScreenWidth + left_, pixels_.data() + row * width_, frameWidth);
    benchmark::DoNotOptimize(screen_.data());
    benchmark::ClobberMemory();
  }

 private:
  int width_;
  int height_;
  int left_ = 0;
  int top_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::array<std::uint8_t, kScreenPixels> screen_{};
};

template <typename Draw>
double nanosecondsPerCall(Draw draw, std::int64_t calls) {
  const auto begin = std::chrono::steady_clock::now();
  for (std::int64_t i = 0; i < calls; ++i) draw();
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - begin;
  return spent.count() / static_cast<double>(calls);
}

// The viewer brought up to its first frame in a folder that holds one frame.
void BM_DrawFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const auto compression = static_cast<Compression>(state.range(2));
  const bool spriteLike = state.range(3) == 1;
  // The frame sits in the middle of the view area; the largest fills it.
  const int left = kViewLeft + (kViewWidth - width) / 2;
  const int top = kViewTop + (kViewHeight - height) / 2;
  const FrameImage image = spriteLike ? fixtures::spriteLikeImage(width, height, 14) : denseImage(width, height);
  fixtures::GameFolder folder;
  folder.writePalette(fixtures::testPalette());
  folder.writeArchive("QZSHAPES.FLX",
                      {EncodedShape{{encodeFrame(image, compression, static_cast<std::int16_t>(kOriginX - left),
                                                 static_cast<std::int16_t>(kOriginY - top))}}});
  const fixtures::InFolder in(folder.path());
  HeadlessPlatform platform;
  const auto viewer = std::make_unique<Viewer>(platform);
  if (StartUp(*viewer) != Step::OpenArchive || OpenArchive(*viewer) != Step::LoadShape ||
      LoadShape(*viewer) != Step::DrawFrame) {
    state.SkipWithError("the viewer did not come up");
    return;
  }

  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(DrawFrame(*viewer));
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - begin;
  const double drawNs = spent.count() / static_cast<double>(state.iterations());

  MemoryBound bound(image, left, top);
  const double boundNs = nanosecondsPerCall([&bound] { bound.draw(); }, state.iterations());
  state.counters["bound_us"] = boundNs / 1000.0;
  state.counters["x_bound"] = drawNs / boundNs;
  const auto drawn = std::find_if(image.pixels.begin(), image.pixels.end(),
                                  [](int pixel) { return pixel != FrameImage::kTransparent; });
  const auto at = static_cast<int>(drawn - image.pixels.begin());
  if (viewer->display.pixel(left + at % width, top + at / width) != *drawn)
    state.SkipWithError("the frame was not drawn");
}
BENCHMARK(BM_DrawFrame)
    ->ArgNames({"w", "h", "rle", "sprite"})
    ->Args({100, 100, 0, 0})
    ->Args({100, 100, 1, 0})
    ->Args({kViewWidth, kViewHeight, 0, 0})
    ->Args({kViewWidth, kViewHeight, 1, 0})
    ->Args({100, 100, 1, 1})
    ->Args({kViewWidth, kViewHeight, 1, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qzgfx

/*
 * Paints one wide night landscape on a single canvas and encodes it as a shape with one frame. The
 * layers go from far to near: sky, moon, two ranges of hills, castle, lake and foreground. The
 * shared row constants tie them together, so the hills and castle end at kShore, where the lake
 * begins. A new layer has to be inserted at its depth, because later paint replaces what lies
 * beneath.
 */
#include <cmath>

#include "demo/demo_art.h"
#include "demo/demo_canvas.h"

namespace qzgfx::demo {
namespace {

constexpr int kWidth = 340;
constexpr int kHeight = 190;
constexpr int kHorizon = 118;
constexpr int kShore = 150;
constexpr int kGround = 170;
constexpr Point kMoon = {262, 38};
constexpr double kMoonRadius = 15;

// The scene is painted in flat shades, mostly in long runs of one colour, so
// that the whole frame stays well inside a frame's 64 KiB.
int skyColour(int x, int y) {
  // Stars stop above row 88. A second seed picks their colour, so it does not depend on the tiny
  // value that made the pixel a star.
  if (grain(x, y, 211) < 0.004 && y < kHorizon - 30) return grain(x, y, 212) < 0.5 ? kWhite : shade(Ramp::Grey, 11);
  // The exponent holds the dark shades longer: halfway to the horizon the tone is about 0.33
  // instead of 0.5.
  return flatTone(Ramp::Dusk, std::pow(static_cast<double>(y) / kHorizon, 1.6));
}

// Returns the row of a skyline at column x; smaller rows are higher. The finer second wave uses
// seed + 1, so separate skylines need seeds at least 2 apart, as 251 and 253 are.
double ridge(int x, double base, double height, double cellSize, int seed) {
  return base - height * smoothNoise(x, 0, cellSize, seed) - height * 0.4 * smoothNoise(x, 0, cellSize / 3, seed + 1);
}

void drawCastle(Canvas& canvas) {
  const int wall = shade(Ramp::Stone, 2);
  struct Tower {
    int left;
    int top;
    int width;
  };
  canvas.fillRect(70, 104, 96, kShore - 104, wall);
  for (int merlon = 70; merlon < 166; merlon += 6) canvas.fillRect(merlon, 100, 3, 4, wall);
  for (const Tower& tower : {Tower{62, 80, 16}, Tower{104, 66, 20}, Tower{158, 84, 14}}) {
    canvas.fillRect(tower.left, tower.top, tower.width, kShore - tower.top, wall);
    // The roof overhangs the tower by 2 pixels on each side and rises 1.1 times its width: the
    // middle tower, at top 66 and width 20, peaks at row 44.
    canvas.fillPolygon({{tower.left - 2.0, tower.top + 0.5},
                        {tower.left + tower.width + 2.0, tower.top + 0.5},
                        {tower.left + tower.width / 2.0, tower.top - tower.width * 1.1}},
                       shade(Ramp::Red, 3));
    // Windows repeat every 14 rows from 8 below the top; the middle tower gets rows 74, 88, 102
    // and 116, just clear of the gate at 120.
    for (int window = tower.top + 8; window < 124; window += 14)
      canvas.fillRect(tower.left + tower.width / 2 - 1, window, 2, 4, shade(Ramp::Gold, 14));
  }
  canvas.fillRect(110, 120, 8, 14, shade(Ramp::Flame, 6));
}

void drawLake(Canvas& canvas) {
  for (int y = kShore; y < kGround; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Multiplying y by 6 flattens the noise cells to 12 columns by 2 rows, so ripples lie as
      // level streaks.
      const double ripple = smoothNoise(x, y * 6.0, 12.0, 221);
      int colour = flatTone(Ramp::Blue, 0.12 + (y - kShore) * 0.008 + (ripple > 0.75 ? 0.15 : 0.0));
      // The reflection widens towards the viewer, from 4 columns either side of the moon at the
      // shore to 17.3 in the last lake row.
      const double fromMoon = std::abs(x - kMoon.x) / (4.0 + (y - kShore) * 0.7);
      if (fromMoon < 1 && smoothNoise(x, y * 8.0, 5.0, 222) > 0.45) colour = flatTone(Ramp::Sand, 0.9 - fromMoon * 0.5);
      canvas.plot(x, y, colour);
    }
  }
}

void drawForeground(Canvas& canvas) {
  for (int x = 0; x < kWidth; ++x) {
    // The uneven ground line can rise above kGround, so this has to be painted after the lake.
    const int top = static_cast<int>(ridge(x, kGround + 4, 6, 30, 231));
    for (int y = top; y < kHeight; ++y) canvas.plot(x, y, flatTone(Ramp::Leaf, 0.12 + (y - top) * 0.003));
  }
  for (const double x : {8.0, 26.0, 300.0, 322.0, 334.0}) {
    const double height = 44 + grain(static_cast<int>(x), 0, 232) * 26;
    canvas.fillPolygon({{x - 11, kGround + 6.0}, {x + 11, kGround + 6.0}, {x, kGround - height}}, kBlack);
  }
}

}  // namespace

EncodedShape panorama() {
  Canvas canvas(kWidth, kHeight);
  for (int y = 0; y < kHorizon + 10; ++y)
    for (int x = 0; x < kWidth; ++x) canvas.plot(x, y, skyColour(x, y));
  canvas.fillEllipse(kMoon, kMoonRadius, kMoonRadius, [](int, int, double nx, double ny) {
    // Craters are sampled relative to the disc, so they keep their places if kMoon is moved.
    const bool crater = smoothNoise((nx + 1) * 12, (ny + 1) * 12, 4.0, 241) > 0.68;
    return flatTone(Ramp::Sand, (crater ? 0.72 : 0.92) - (nx + ny) * 0.06);
  });
  for (int x = 0; x < kWidth; ++x) {
    const int far = static_cast<int>(ridge(x, kHorizon, 34, 60, 251));
    const int near = static_cast<int>(ridge(x, kShore - 4, 22, 45, 253));
    for (int y = far; y < kShore; ++y) {
      // Only peaks above row 92 get a cap, four rows deep: a ridge at row 80 is snowy from 80 to
      // 83.
      const bool snow = y < far + 4 && far < kHorizon - 26;
      canvas.plot(x, y, snow ? shade(Ramp::Violet, 9) : shade(Ramp::Violet, 3));
    }
    for (int y = near; y < kShore; ++y) canvas.plot(x, y, shade(Ramp::Leaf, 2));
  }
  drawCastle(canvas);
  drawLake(canvas);
  drawForeground(canvas);
  // Wider and taller than the view: it runs past both sides and over the status rows.
  return {{encodeFrame(canvas.image(), Compression::Rle, 170, 156)}};
}

}  // namespace qzgfx::demo

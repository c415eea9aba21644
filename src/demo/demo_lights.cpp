/*
 * Paints five glowing props into animated or switchable shapes. For each frame a function makes a
 * fresh canvas, paints from back to front so that later shapes cover earlier ones, and appends the
 * encoded canvas to its shape. The torch, the campfire and the cauldron share drawFlame, which
 * paints straight onto the canvas it is given and takes the frame number as its only clock. The
 * lamp post has two states instead of a loop, and the crystal ball turns by rotating the
 * coordinates from which its colour is computed.
 */
#include <cmath>
#include <numbers>

#include "demo/demo_art.h"
#include "demo/demo_canvas.h"

namespace qzgfx::demo {
namespace {

constexpr double kPi = std::numbers::pi;

struct Flame {
  Point base;
  double height;
  // Bounds the half width, not the full width; the flame body reaches at most 0.8 of it to each
  // side.
  double width;
};

// A tongue of flame that narrows and sways towards its tip, hottest in its
// core; the frame number moves the sway and the flicker.
void drawFlame(Canvas& canvas, const Flame& flame, int frame) {
  for (int y = static_cast<int>(flame.base.y - flame.height); y <= flame.base.y; ++y) {
    const double v = (flame.base.y - y) / flame.height;
    // The body is 0.4 of the width at the foot, swells to 0.8 where v is 0.2, and tapers to
    // nothing at v = 1.
    const double halfWidth = flame.width * (1 - v) * std::min(1.0, 3 * v + 0.4);
    // The factor v pins the foot in place. Four frames advance the phase by 6.8, a little over a
    // full turn of 6.28, so the loop closes without a large jump.
    const double sway = std::sin(v * 5 + frame * 1.7) * v * 2.2;
    // Sway moves the body by at most 2.2 pixels, so 3 spare columns on either side keep it from
    // being cut off.
    for (int x = static_cast<int>(flame.base.x - flame.width - 3); x <= flame.base.x + flame.width + 3; ++x) {
      const double dx = std::abs(x + 0.5 - flame.base.x - sway);
      if (dx > halfWidth) continue;
      const double flicker = grain(x, y + frame * 7, 101);
      // Holes tear the upper part open: the threshold climbs from 0 at v = 0.6 to 0.64 at the tip.
      if (v > 0.6 && flicker < (v - 0.6) * 1.6) continue;
      const double heat = 1.05 - dx / halfWidth * 0.55 - v * 0.55 + (flicker - 0.5) * 0.2;
      canvas.plot(x, y, tone(Ramp::Flame, heat, x, y));
    }
  }
}

}  // namespace

EncodedShape wallTorch() {
  EncodedShape shape;
  for (int frame = 0; frame < 4; ++frame) {
    Canvas canvas(18, 50);
    canvas.thickLine({9, 48}, {9, 27}, 1.8, upright(Ramp::Wood));
    canvas.fillRect(4, 35, 10, 3, upright(Ramp::Stone, 0.2));
    canvas.fillPolygon({{4, 23}, {14, 23}, {12, 29}, {6, 29}}, upright(Ramp::Stone, 0.1));
    drawFlame(canvas, {{9, 24}, 21, 5}, frame);
    canvas.outline(kBlack);
    shape.frames.push_back(footFrame(canvas, Compression::Rle));
  }
  return shape;
}

EncodedShape campfire() {
  EncodedShape shape;
  for (int frame = 0; frame < 4; ++frame) {
    Canvas canvas(46, 42);
    // Paints half of the ring per call, so that the fire can go between the halves. Rows grow
    // downwards, so a positive sine means the near side; stone 0 has sine 0 and belongs to the
    // back.
    auto stones = [&canvas](bool front) {
      for (int stone = 0; stone < 10; ++stone) {
        const double angle = stone * 2 * kPi / 10;
        const Point at = {23 + std::cos(angle) * 17, 35 + std::sin(angle) * 4.5};
        if ((std::sin(angle) > 0) == front) canvas.fillEllipse(at, 3.5, 3, rounded(Ramp::Stone));
      }
    };
    stones(false);
    canvas.thickLine({9, 37}, {35, 30}, 2.5, upright(Ramp::Wood, 0.1));
    canvas.thickLine({11, 30}, {37, 37}, 2.5, upright(Ramp::Wood));
    // Embers 0, 3 and 6 keep their column because their product with the frame divides by 3; the
    // others shift by up to 2 pixels.
    for (int ember = 0; ember < 8; ++ember)
      canvas.plot(14 + ember * 2 + (ember * frame) % 3, 33 + ember % 3, shade(Ramp::Flame, 10 + (ember + frame) % 5));
    drawFlame(canvas, {{23, 34}, 27, 8}, frame);
    // The frame offsets put the side flames out of step with the middle one.
    drawFlame(canvas, {{16, 34}, 15, 4.5}, frame + 2);
    drawFlame(canvas, {{30, 34}, 18, 4.5}, frame + 5);
    stones(true);
    canvas.outline(kBlack);
    shape.frames.push_back(footFrame(canvas, Compression::Rle));
  }
  return shape;
}

EncodedShape cauldron() {
  EncodedShape shape;
  for (int frame = 0; frame < 3; ++frame) {
    Canvas canvas(38, 40);
    for (const double leg : {9.0, 29.0}) canvas.thickLine({19, 30}, {leg, 39}, 1.3, shade(Ramp::Grey, 4));
    // The flame reaches up to row 30 and the pot down to row 36, so the pot must come later to
    // hide the flame tips.
    drawFlame(canvas, {{19, 39}, 9, 6}, frame);
    canvas.fillEllipse({19, 25}, 15, 11, rounded(Ramp::Grey, 0.25));
    canvas.fillEllipse({19, 16}, 15, 4, [](int x, int y, double nx, double ny) {
      if (std::hypot(nx, ny) > 0.82) return tone(Ramp::Stone, 0.7 - ny * 0.3, x, y);
      return tone(Ramp::Green, 0.55 + nx * 0.1 + (grain(x, y, 111) - 0.5) * 0.2, x, y);
    });
    for (int bubble = 0; bubble < 4; ++bubble) {
      // Bubbles wrap after 12 rows: bubble 2 in frame 2 gives 6 + 8 = 14, so it starts again at 2.
      // As rise stays below 12, the radius stays above 0.6.
      const double rise = std::fmod(frame * 3.0 + bubble * 4.0, 12.0);
      canvas.fillEllipse({11 + bubble * 5.5, 15 - rise}, 1.6 - rise / 12, 1.6 - rise / 12, rounded(Ramp::Green, -0.1));
    }
    canvas.outline(kBlack);
    shape.frames.push_back(footFrame(canvas, Compression::Rle));
  }
  return shape;
}

// Lit, its light falls round the lantern as a thinning dither.
EncodedShape lampPost() {
  EncodedShape shape;
  for (const bool lit : {true, false}) {
    Canvas canvas(34, 76);
    constexpr Point kLantern = {17, 14};
    if (lit) {
      // The glow comes before the post and lantern so that they cover it. Its threshold falls from
      // 0.8 at the centre to 0 at the rim.
      canvas.fillEllipse(kLantern, 16, 14, [](int x, int y, double nx, double ny) {
        const double r = std::hypot(nx, ny);
        return grain(x, y, 121) < (1 - r) * 0.8 ? tone(Ramp::Gold, 0.85 - r * 0.5, x, y) : FrameImage::kTransparent;
      });
    }
    canvas.fillRect(15, 22, 4, 50, upright(Ramp::Grey, 0.35));
    canvas.fillPolygon({{11, 75}, {23, 75}, {20, 68}, {14, 68}}, upright(Ramp::Grey, 0.3));
    canvas.fillRect(11, 8, 12, 13, [lit](int x, int y, double nx, double ny) {
      if (lit) return tone(Ramp::Gold, 1.0 - std::hypot(nx, ny) * 0.4, x, y);
      return tone(Ramp::Teal, 0.25 - nx * 0.1, x, y);
    });
    for (const int bar : {11, 16, 22})
      canvas.line({static_cast<double>(bar), 8}, {static_cast<double>(bar), 20}, shade(Ramp::Grey, 3));
    canvas.fillPolygon({{9, 8}, {25, 8}, {17, 1}}, upright(Ramp::Grey, 0.25));
    canvas.fillRect(10, 20, 14, 2, shade(Ramp::Grey, 5));
    shape.frames.push_back(footFrame(canvas, Compression::Rle));
  }
  return shape;
}

EncodedShape crystalBall() {
  EncodedShape shape;
  for (int frame = 0; frame < 3; ++frame) {
    Canvas canvas(26, 32);
    canvas.fillPolygon({{4, 31}, {22, 31}, {18, 22}, {8, 22}}, upright(Ramp::Gold, 0.1));
    const double turn = frame * 2 * kPi / 3;
    canvas.fillEllipse({13, 12}, 10.5, 10.5, [turn](int x, int y, double nx, double ny) {
      // Rotating the sample point by a third of a turn per frame brings the swirl back to its
      // start after three frames.
      const double sx = nx * std::cos(turn) - ny * std::sin(turn);
      const double sy = nx * std::sin(turn) + ny * std::cos(turn);
      // Doubling the angle gives two spiral arms. The multiplier must stay whole, or a seam would
      // show where atan2 jumps from pi to -pi.
      const double swirl = std::sin(std::atan2(sy, sx) * 2 + std::hypot(sx, sy) * 6);
      // The highlight uses the unrotated coordinates, so it stays at the upper left while the
      // swirl turns.
      if (std::hypot(nx + 0.4, ny + 0.45) < 0.16) return kWhite;
      return tone(Ramp::Violet, sphereLight(nx, ny) * 0.55 + swirl * 0.18 + 0.15, x, y);
    });
    canvas.outline(kBlack);
    shape.frames.push_back(footFrame(canvas, Compression::Rle));
  }
  return shape;
}

}  // namespace qzgfx::demo

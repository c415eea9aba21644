/*
 * Paints buildings and their parts in code and returns each as an encoded shape. A function starts
 * a fresh canvas for each frame, fills figures from back to front, since later ones overwrite
 * earlier ones, then rings the result and hands it to footFrame. The ring has to come last,
 * because it only colours empty pixels beside drawn ones. Textures come from seeded noise, so the
 * same picture is made on every run.
 */
#include <cmath>
#include <numbers>

#include "demo/demo_art.h"
#include "demo/demo_canvas.h"

namespace qzgfx::demo {
namespace {

constexpr double kPi = std::numbers::pi;

// Stone blocks in courses, every other course shifted by half a block; each
// block has its own shade and is lit along its top edge.
int masonry(int x, int y, int blockWidth, int blockHeight, double light) {
  const int course = y / blockHeight;
  // With blocks 9 by 5, pixel (5, 6) lies in course 1 and shifts by 9 / 2 = 4 to 9, a multiple of
  // the width, so it is mortar.
  const int shifted = x + (course % 2) * blockWidth / 2;
  if (y % blockHeight == 0 || shifted % blockWidth == 0) return shade(Ramp::Stone, 3);
  // Hashed by block and course, not by pixel, so a whole block turns lighter or darker together,
  // by at most 0.125.
  const double ownShade = (grain(shifted / blockWidth, course, 131) - 0.5) * 0.25;
  const double topEdge = y % blockHeight == 1 ? 0.15 : 0.0;
  return tone(Ramp::Stone, light + ownShade + topEdge + (grain(x, y, 132) - 0.5) * 0.12, x, y);
}

}  // namespace

EncodedShape signpost() {
  Canvas canvas(42, 48);
  canvas.thickLine({20, 47}, {20, 8}, 2, upright(Ramp::Wood));
  canvas.fillPolygon({{3, 9}, {33, 9}, {40, 15.5}, {33, 22}, {3, 22}}, [](int x, int y, double nx, double ny) {
    const bool seam = y == 15;
    return tone(Ramp::Wood, 0.6 - nx * 0.1 - ny * 0.1 - (seam ? 0.25 : 0.0) - grain(x / 3, y, 141) * 0.1, x, y);
  });
  canvas.text(8, 12, "INN", shade(Ramp::Wood, 2));
  canvas.outline(kBlack);
  return {{footFrame(canvas, Compression::Normal)}};
}

EncodedShape door() {
  EncodedShape shape;
  for (const bool open : {false, true}) {
    Canvas canvas(34, 50);
    auto arch = [](int x, int y, double, double) { return masonry(x, y, 9, 5, 0.55); };
    canvas.fillRect(0, 15, 34, 35, arch);
    canvas.fillEllipse({17, 16}, 17, 16, arch);
    // Seams and bands go by canvas position, and the rectangle and ellipse filled with this paint
    // both span x 5 to 29, so the door's straight part and its arch match where they meet.
    auto planks = [](int x, int y, double nx, double) {
      const bool seam = x % 5 == 0;
      const bool band = (y >= 22 && y <= 23) || (y >= 40 && y <= 41);
      if (band) return tone(Ramp::Grey, 0.45 - nx * 0.1, x, y);
      return tone(Ramp::Wood, 0.55 - nx * 0.1 - (seam ? 0.25 : 0.0) - grain(x, y / 4, 151) * 0.12, x, y);
    };
    auto inside = [](int x, int y, double, double ny) { return tone(Ramp::Grey, 0.08 + ny * 0.05, x, y); };
    if (open) {
      canvas.fillRect(5, 17, 24, 33, inside);
      canvas.fillEllipse({17, 17}, 12, 11, inside);
      canvas.fillRect(5, 16, 4, 34, planks);
    } else {
      canvas.fillRect(5, 17, 24, 33, planks);
      canvas.fillEllipse({17, 17}, 12, 11, planks);
      canvas.fillEllipse({24, 32}, 2, 2, [](int x, int y, double nx, double ny) {
        // A transparent result leaves the pixel as it was, so the middle 2 by 2 pixels still show
        // the planks and the handle becomes a ring.
        return std::hypot(nx, ny) < 0.5 ? FrameImage::kTransparent : tone(Ramp::Gold, sphereLight(nx, ny), x, y);
      });
    }
    canvas.outline(kBlack);
    shape.frames.push_back(footFrame(canvas, Compression::Normal));
  }
  return shape;
}

EncodedShape stoneWall() {
  Canvas canvas(66, 48);
  // Merlons are 12 wide, 17 apart. Masonry counts courses from the canvas top, so the course in
  // rows 6 to 11 runs unbroken from them into the wall, which starts at row 9.
  for (int merlon = 0; merlon < 4; ++merlon)
    canvas.fillRect(1 + merlon * 17, 0, 12, 9, [](int x, int y, double, double) { return masonry(x, y, 12, 6, 0.6); });
  canvas.fillRect(0, 9, 66, 39, [](int x, int y, double, double ny) { return masonry(x, y, 12, 6, 0.55 - ny * 0.08); });
  canvas.outline(kBlack);
  return {{footFrame(canvas, Compression::Normal)}};
}

EncodedShape well() {
  Canvas canvas(46, 60);
  constexpr double kMiddle = 23;
  // The posts go in first: the drum then hides their feet and the roof their tops.
  for (const double post : {7.0, 39.0}) canvas.fillRect(static_cast<int>(post) - 1, 12, 3, 30, upright(Ramp::Wood));
  canvas.line({8, 17}, {38, 17}, shade(Ramp::Wood, 6));
  canvas.line({kMiddle, 17}, {kMiddle, 28}, shade(Ramp::Sand, 10));
  canvas.fillRect(20, 28, 7, 6, [](int x, int y, double nx, double) {
    return y == 30 ? shade(Ramp::Grey, 6) : tone(Ramp::Wood, 0.55 - nx * 0.2, x, y);
  });
  for (int y = 40; y < 60; ++y) {
    for (int x = 6; x <= 40; ++x) {
      const double nx = (x + 0.5 - kMiddle) / 17.5;
      // The arcsine turns the position across the drum into an angle, so blocks look narrower
      // towards the sides, where the wall curves away. Adding pi keeps the number positive for
      // masonry's divisions; at the middle it gives floor(3 * pi) = 9. The + 1 below keeps samples
      // off the vertical mortar, so neighbouring blocks differ by shade alone.
      const int column = static_cast<int>(std::floor((std::asin(std::clamp(nx, -1.0, 1.0)) + kPi) * 3));
      canvas.plot(x, y, masonry(column * 8 + 1 + (y / 5 % 2) * 4, y, 8, 5, sphereLight(nx, 0) * 0.8));
    }
  }
  canvas.fillEllipse({kMiddle, 40}, 17.5, 4.5, [](int x, int y, double nx, double ny) {
    if (std::hypot(nx, ny) > 0.75) return tone(Ramp::Stone, 0.8 - ny * 0.2, x, y);
    return tone(Ramp::Teal, 0.1 + (ny > 0.3 ? 0.15 : 0.0), x, y);
  });
  canvas.fillPolygon({{1, 14}, {45, 14}, {kMiddle, 1}}, [](int x, int y, double nx, double) {
    const bool row = y % 3 == 0;
    const bool joint = (x + (y / 3) * 2) % 4 == 0;
    return tone(Ramp::Red, 0.55 - nx * 0.2 - (row || joint ? 0.2 : 0.0), x, y);
  });
  canvas.outline(kBlack);
  return {{footFrame(canvas, Compression::Normal)}};
}

EncodedShape windmill() {
  EncodedShape shape;
  constexpr int kFrames = 4;
  // The sails reach about 32 pixels from here, which just leaves room for their ring on a canvas
  // 66 wide.
  constexpr Point kHub = {33, 33};
  for (int frame = 0; frame < kFrames; ++frame) {
    Canvas canvas(66, 104);
    canvas.fillPolygon({{18, 103}, {48, 103}, {42, 32}, {24, 32}}, [](int x, int y, double nx, double) {
      return tone(Ramp::Sand, sphereLight(nx * 0.9, -0.1) - grain(x / 2, y / 2, 161) * 0.08, x, y);
    });
    canvas.fillRect(29, 86, 8, 18,
                    [](int x, int y, double nx, double) { return tone(Ramp::Wood, 0.4 - nx * 0.1, x, y); });
    canvas.fillEllipse({33, 86}, 4, 4,
                       [](int x, int y, double nx, double) { return tone(Ramp::Wood, 0.4 - nx * 0.1, x, y); });
    canvas.fillRect(31, 55, 4, 6, shade(Ramp::Blue, 3));
    canvas.fillPolygon({{21, 34}, {45, 34}, {33, 16}}, [](int x, int y, double nx, double) {
      return tone(Ramp::Red, 0.6 - nx * 0.3 - (y % 3 == 0 ? 0.15 : 0.0), x, y);
    });
    for (int sail = 0; sail < 4; ++sail) {
      // Each frame turns the sails by 22.5 degrees. Four frames make a quarter turn, and with four
      // sails that looks the same as frame 0, so the animation loops without a jump.
      const double angle = frame * (kPi / 2) / kFrames + sail * kPi / 2;
      const Point along = {std::cos(angle), std::sin(angle)};
      const Point across = {-along.y, along.x};
      auto at = [&](double out, double side) {
        return Point{kHub.x + along.x * out + across.x * side, kHub.y + along.y * out + across.y * side};
      };
      canvas.thickLine(kHub, at(31, 0), 1, shade(Ramp::Wood, 5));
      canvas.fillPolygon({at(8, 1), at(30, 1), at(30, 8), at(8, 7)}, [&](int x, int y, double, double) {
        // The pixel's distance out along the sail, so the lattice bars, one every 5 pixels, turn
        // with it.
        const double out = (x + 0.5 - kHub.x) * along.x + (y + 0.5 - kHub.y) * along.y;
        const bool lattice = std::fmod(out, 5.0) < 1.0;
        return tone(Ramp::Sand, 0.75 - (lattice ? 0.3 : 0.0) + along.y * 0.15, x, y);
      });
    }
    canvas.fillEllipse(kHub, 3, 3, rounded(Ramp::Grey));
    canvas.outline(kBlack);
    shape.frames.push_back(footFrame(canvas, Compression::Normal));
  }
  return shape;
}

EncodedShape gravestone() {
  EncodedShape shape;
  for (const bool mossy : {false, true}) {
    Canvas canvas(28, 34);
    canvas.fillEllipse({14, 32}, 13, 3, [](int x, int y, double, double) {
      return tone(Ramp::Green, 0.3 + grain(x, y, 171) * 0.2, x, y);
    });
    auto stone = [mossy](int x, int y, double nx, double ny) {
      // The threshold climbs from 0.3 at the top of the figure being filled to 0.9 at its bottom,
      // so moss gathers high on each.
      if (mossy && smoothNoise(x, y, 3.0, 172) > 0.6 + ny * 0.3)
        return tone(Ramp::Green, 0.45 + grain(x, y, 173) * 0.2, x, y);
      return tone(Ramp::Stone, sphereLight(nx * 0.7, ny * 0.3) - grain(x, y, 174) * 0.1, x, y);
    };
    canvas.fillRect(4, 12, 20, 20, stone);
    canvas.fillEllipse({14, 12}, 10, 9, stone);
    canvas.fillRect(13, 8, 2, 14, shade(Ramp::Stone, 3));
    canvas.fillRect(9, 12, 10, 2, shade(Ramp::Stone, 3));
    if (mossy) canvas.line({18, 4}, {21, 14}, shade(Ramp::Stone, 2));
    canvas.outline(kBlack);
    shape.frames.push_back(footFrame(canvas, Compression::Normal));
  }
  return shape;
}

EncodedShape tent() {
  Canvas canvas(58, 44);
  canvas.line({29, 0}, {29, 6}, shade(Ramp::Wood, 8));
  canvas.fillPolygon({{1, 43}, {57, 43}, {29, 5}}, [](int x, int y, double nx, double) {
    // Rounding down keeps the stripes even on both sides of the pole: x 23 to 28 gives -1 and 29
    // to 34 gives 0. Rounding towards zero would merge them into one wide stripe.
    const bool stripe = static_cast<int>(std::floor((x - 29) / 6.0)) % 2 == 0;
    return tone(stripe ? Ramp::Red : Ramp::Sand, 0.65 - nx * 0.25 - grain(x, y, 181) * 0.06, x, y);
  });
  canvas.fillPolygon({{21, 43}, {37, 43}, {29, 18}},
                     [](int x, int y, double, double ny) { return tone(Ramp::Grey, 0.05 + ny * 0.04, x, y); });
  canvas.line({29, 18}, {19, 43}, shade(Ramp::Sand, 13));
  canvas.line({29, 18}, {39, 43}, shade(Ramp::Sand, 9));
  canvas.outline(kBlack);
  return {{footFrame(canvas, Compression::Normal)}};
}

}  // namespace qzgfx::demo

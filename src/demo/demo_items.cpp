/*
 * Draws the demo's items, from the turning coin and gem to containers and things that lie on the
 * ground. Each function paints from back to front, outlines the picture in black and collects its
 * frames in a shape. Standing items go through footFrame, while the sword, potions, key and gold
 * go through placed with offsets of their own. drawCoin is shared by the spinning coin, the open
 * chest and the pile of gold.
 */
#include <cmath>
#include <numbers>

#include "demo/demo_art.h"
#include "demo/demo_canvas.h"

namespace qzgfx::demo {
namespace {

constexpr double kPi = std::numbers::pi;

EncodedFrame placed(const Canvas& canvas, Compression compression, std::int16_t xOffset, std::int16_t yOffset) {
  return encodeFrame(canvas.image(), compression, xOffset, yOffset);
}

// A coin seen turned by angle from the front: its dark edge, then its face
// with a raised rim and a raised middle.
void drawCoin(Canvas& canvas, Point centre, double radius, double angle, double squash) {
  // The width follows the cosine of the turn, and the floor of 1.2 keeps an edge-on coin visible
  // where the cosine reaches zero.
  const double across = std::max(radius * std::abs(std::cos(angle)), 1.2);
  // The dark edge is the same ellipse moved sideways by up to 1.5 pixels. Drawn before the face,
  // it shows only as a sliver: none at angle 0, the widest at a quarter turn.
  canvas.fillEllipse({centre.x + 1.5 * std::sin(angle), centre.y}, across, radius * squash, shade(Ramp::Gold, 4));
  canvas.fillEllipse(centre, across, radius * squash, [&](int x, int y, double nx, double ny) {
    const double r = std::hypot(nx, ny);
    // The face is brightest when seen from the front, 0.85 before the ny term, and drops to 0.45
    // edge-on.
    const double face = 0.45 + 0.4 * std::abs(std::cos(angle)) - ny * 0.2;
    if (r > 0.78) return tone(Ramp::Gold, face + 0.25 - ny * 0.3, x, y);
    if (r < 0.42) return tone(Ramp::Gold, face + 0.2 - (nx + ny) * 0.3, x, y);
    return tone(Ramp::Gold, face - 0.1, x, y);
  });
}

}  // namespace

EncodedShape spinningCoin() {
  EncodedShape shape;
  constexpr int kFrames = 8;
  for (int frame = 0; frame < kFrames; ++frame) {
    Canvas canvas(26, 26);
    // Eight frames cover half a turn, because a coin turned by 180 degrees looks the same here.
    // Frame 4 is edge-on, and the step after frame 7 leads back to frame 0.
    drawCoin(canvas, {12.5, 12.5}, 11, frame * kPi / kFrames, 1.0);
    canvas.outline(kBlack);
    shape.frames.push_back(footFrame(canvas, Compression::Rle));
  }
  return shape;
}

EncodedShape spinningGem() {
  EncodedShape shape;
  constexpr int kFrames = 6;
  constexpr int kSides = 6;
  constexpr double kMiddle = 11;
  constexpr double kRadius = 10;
  constexpr double kGirdle = 10;
  for (int frame = 0; frame < kFrames; ++frame) {
    Canvas canvas(23, 30);
    // The six-sided gem repeats after 60 degrees, so six frames of 10 degrees each make a full
    // loop.
    const double turn = frame * (2 * kPi / kSides) / kFrames;
    for (int side = 0; side < kSides; ++side) {
      const double a = turn + side * 2 * kPi / kSides;
      const double b = a + 2 * kPi / kSides;
      const double facing = std::cos((a + b) / 2);
      // Skips sides whose middle points away from the viewer. In frame 0, side 0 has its middle at
      // 30 degrees and is drawn, while side 2 at 150 degrees has a negative cosine and is not.
      if (facing <= 0) continue;
      const Point left = {kMiddle + kRadius * std::sin(a), kGirdle};
      const Point right = {kMiddle + kRadius * std::sin(b), kGirdle};
      const double sideways = std::sin((a + b) / 2);
      // Each side gets one light value for its upper facet and one for its lower, with the upper
      // tilted towards the light, so the facets look flat apart from a little grain.
      const double crown = sphereLight(sideways * 0.8, -0.55) + 0.1;
      const double pavilion = sphereLight(sideways * 0.8, 0.5) - 0.1;
      canvas.fillPolygon({{kMiddle, 1}, left, right}, [&](int x, int y, double, double) {
        return tone(Ramp::Red, crown + (grain(x, y, 51) - 0.5) * 0.1, x, y);
      });
      canvas.fillPolygon({left, right, {kMiddle, 28}}, [&](int x, int y, double, double) {
        return tone(Ramp::Red, pavilion + (grain(x, y, 52) - 0.5) * 0.1, x, y);
      });
    }
    // The glint steps through columns 7, 8 and 9 and then starts again, twice in the six frames.
    canvas.plot(7 + frame % 3, 6, kWhite);
    canvas.outline(kBlack);
    shape.frames.push_back(footFrame(canvas, Compression::Rle));
  }
  return shape;
}

EncodedShape barrel() {
  EncodedShape shape;
  for (const bool open : {false, true}) {
    Canvas canvas(32, 38);
    constexpr double kMiddle = 16;
    constexpr int kTop = 6;
    for (int y = kTop; y < 38; ++y) {
      // The sides bulge along a half sine: 11 at the top row, 14 at row 22, and close to 11 again
      // at the bottom.
      const double halfWidth = 11 + 3 * std::sin(kPi * (y - kTop) / (38 - kTop));
      for (int x = static_cast<int>(kMiddle - halfWidth); x <= kMiddle + halfWidth; ++x) {
        // The clamp is needed because the last column can overshoot: at row 22, x = 30 gives 14.5
        // / 14, and asin of more than 1 is not a number.
        const double nx = std::clamp((x + 0.5 - kMiddle) / halfWidth, -1.0, 1.0);
        const double light = sphereLight(nx, -0.1);
        const bool hoop = (y >= 10 && y <= 11) || (y >= 31 && y <= 32);
        // The arcsine turns the position into an angle round the barrel, so the seven staves look
        // narrower towards the sides. The 10.5 keeps the value positive for fmod and puts the
        // middle of a stave at the centre.
        const double stave = std::fmod(std::asin(nx) * 7 / kPi + 10.5, 1.0);
        if (hoop) {
          canvas.plot(x, y, tone(Ramp::Stone, light - 0.1, x, y));
        } else {
          canvas.plot(x, y, tone(Ramp::Wood, light - (stave < 0.15 ? 0.3 : 0.0) - grain(x / 3, y, 61) * 0.1, x, y));
        }
      }
    }
    // The top is drawn after the staves and covers their upper rows: a rim beyond 0.8, and inside
    // it either liquid or the rings of a closed lid.
    canvas.fillEllipse({kMiddle, kTop + 0.5}, 11.5, 4, [&](int x, int y, double nx, double ny) {
      const double r = std::hypot(nx, ny);
      if (r > 0.8) return tone(Ramp::Wood, 0.75 - ny * 0.2, x, y);
      if (open) return tone(Ramp::Teal, 0.35 + nx * 0.15 + (grain(x, y, 62) > 0.9 ? 0.4 : 0.0), x, y);
      return tone(Ramp::Wood, 0.6 - std::fmod(r * 4, 1.0) * 0.2, x, y);
    });
    canvas.outline(kBlack);
    shape.frames.push_back(footFrame(canvas, Compression::Normal));
  }
  return shape;
}

EncodedShape chest() {
  EncodedShape shape;
  for (const bool open : {false, true}) {
    Canvas canvas(42, 36);
    auto planks = [](int x, int y, double nx, double ny) {
      const bool seam = y % 6 == 0;
      return tone(Ramp::Wood, 0.6 - nx * 0.15 + ny * 0.05 - (seam ? 0.3 : 0.0) - grain(x / 4, y, 71) * 0.1, x, y);
    };
    if (open) {
      canvas.fillRect(3, 1, 36, 14, [](int x, int y, double, double ny) {
        return tone(Ramp::Wood, 0.25 + ny * 0.1 - (y % 5 == 0 ? 0.1 : 0.0), x, y);
      });
      canvas.fillRect(3, 14, 36, 4, shade(Ramp::Wood, 2));
      // The coins are drawn before the front planks, which hide their lower parts from row 17
      // down, so they seem to lie inside. The growing angle gives each a different tilt.
      for (int coin = 0; coin < 12; ++coin)
        drawCoin(canvas, {7 + coin * 2.6, 15.5 + (coin % 3) * 0.8}, 3, 0.3 * coin, 0.6);
    } else {
      canvas.fillRect(3, 3, 36, 14, [](int x, int y, double nx, double ny) {
        return tone(Ramp::Wood, sphereLight(nx * 0.2, ny) - grain(x / 4, y, 72) * 0.1, x, y);
      });
    }
    canvas.fillRect(2, 17, 38, 18, planks);
    for (const int band : {7, 32}) {
      // The bands end at row 34 in both states: 17 + 18 and 3 + 32 both make 35. On the open chest
      // they start at the front instead of on the lid.
      canvas.fillRect(band, open ? 17 : 3, 3, open ? 18 : 32, [](int x, int y, double nx, double) {
        return tone(Ramp::Gold, 0.7 - nx * 0.2 - y * 0.01, x, y);
      });
    }
    canvas.fillRect(18, 17, 6, 7,
                    [](int x, int y, double nx, double ny) { return tone(Ramp::Gold, sphereLight(nx, ny), x, y); });
    canvas.plot(21, 21, kBlack);
    canvas.plot(21, 22, kBlack);
    canvas.outline(kBlack);
    shape.frames.push_back(footFrame(canvas, Compression::Rle));
  }
  return shape;
}

// Lying on the ground down and to the right of the origin.
EncodedShape sword() {
  Canvas canvas(46, 12);
  canvas.fillPolygon({{15, 4}, {39, 4}, {45, 5.5}, {39, 7}, {15, 7}}, [](int x, int y, double, double ny) {
    // The sign of ny splits the blade into a bright upper and a duller lower bevel, and the x term
    // dims it slightly towards the point.
    return tone(Ramp::Grey, (ny < 0 ? 0.95 : 0.55) - x * 0.004, x, y);
  });
  canvas.line({16, 5}, {37, 5}, shade(Ramp::Grey, 9));
  canvas.fillRect(12, 1, 3, 10,
                  [](int x, int y, double nx, double ny) { return tone(Ramp::Gold, sphereLight(nx, ny * 0.3), x, y); });
  canvas.fillRect(5, 4, 7, 3, [](int x, int y, double, double ny) {
    return tone(Ramp::Wood, 0.5 - ny * 0.3 - (x % 2) * 0.15, x, y);
  });
  canvas.fillEllipse({3.5, 5.5}, 2.5, 2.5, rounded(Ramp::Gold));
  canvas.outline(kBlack);
  return {{placed(canvas, Compression::Normal, -6, -6)}};
}

EncodedShape potions() {
  EncodedShape shape;
  for (const Ramp liquid : {Ramp::Red, Ramp::Blue, Ramp::Green, Ramp::Violet}) {
    Canvas canvas(16, 22);
    canvas.fillRect(6, 3, 4, 6, [](int x, int y, double nx, double) { return tone(Ramp::Teal, 0.3 - nx * 0.2, x, y); });
    canvas.fillRect(6, 1, 4, 3, rounded(Ramp::Wood));
    canvas.fillEllipse({8, 14.5}, 7, 7, [&](int x, int y, double nx, double ny) {
      // The liquid's surface lies a quarter of the radius above the centre, at 14.5 - 0.25 * 7 =
      // 12.75; above that the flask shows dim glass.
      if (ny < -0.25) return tone(Ramp::Teal, sphereLight(nx, ny) * 0.45, x, y);
      return tone(liquid, sphereLight(nx, ny) + 0.1, x, y);
    });
    canvas.plot(5, 11, kWhite);
    canvas.plot(4, 12, shade(Ramp::Grey, 13));
    canvas.outline(kBlack);
    shape.frames.push_back(placed(canvas, Compression::Rle, -3, -2));
  }
  return shape;
}

EncodedShape keyAndGold() {
  Canvas key(22, 10);
  key.fillEllipse({5, 5}, 4.5, 4.5, [](int x, int y, double nx, double ny) {
    // Returning the transparent value leaves a hole in the key's ring, within half its radius.
    if (std::hypot(nx, ny) < 0.5) return FrameImage::kTransparent;
    return tone(Ramp::Gold, sphereLight(nx, ny), x, y);
  });
  key.fillRect(9, 4, 12, 2, [](int x, int y, double, double ny) { return tone(Ramp::Gold, 0.75 - ny * 0.3, x, y); });
  key.fillRect(15, 6, 2, 3, shade(Ramp::Gold, 9));
  key.fillRect(19, 6, 2, 2, shade(Ramp::Gold, 9));
  key.outline(kBlack);

  Canvas pile(30, 16);
  // The centre lies on the canvas's bottom edge, so only the upper half of the ellipse appears, as
  // a heap.
  pile.fillEllipse({15, 16}, 14, 11, [](int x, int y, double nx, double ny) {
    // The halving and doubling rounds y down to an even number, so the marks shift two columns
    // every two rows: x = 12 and 17 in rows 8 and 9, x = 10 and 15 in rows 10 and 11.
    const bool coinEdge = (x + (y / 2) * 2) % 5 == 0 || y % 3 == 0;
    return tone(Ramp::Gold, sphereLight(nx, ny) - (coinEdge ? 0.25 : 0.0), x, y);
  });
  for (const Point at : {Point{9, 9}, Point{17, 6}, Point{22, 10}}) drawCoin(pile, at, 3.5, 0.8, 0.5);
  pile.outline(kBlack);
  return {{placed(key, Compression::Normal, -10, 3), placed(pile, Compression::Normal, 15, -4)}};
}

}  // namespace qzgfx::demo

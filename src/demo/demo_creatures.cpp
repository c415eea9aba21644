/*
 * Draws the creatures and encodes their animation frames. Poses come from sines of the frame
 * number or from short lists of positions, and each frame is painted anew from far parts to near
 * ones. Creatures on the ground get their origin at the foot through footFrame; those in the air
 * go through hovering, which puts it below the picture. Limbs are chains of points: along finds
 * the next joint, and the draw functions thicken the lines between them.
 */
#include <cmath>
#include <numbers>

#include "demo/demo_art.h"
#include "demo/demo_canvas.h"

namespace qzgfx::demo {
namespace {

constexpr double kPi = std::numbers::pi;

// The angle is in radians from straight down, positive to the right, because y grows downwards:
// angle 0 only adds length to y.
Point along(Point from, double angle, double length) {
  return {from.x + std::sin(angle) * length, from.y + std::cos(angle) * length};
}

// A creature that flies or floats: its origin lies on the ground below it.
EncodedFrame hovering(const Canvas& canvas, Compression compression, int height) {
  // The origin may lie outside the picture: a canvas 28 high with height 30 has it at row 57.
  return encodeFrame(canvas.image(), compression, static_cast<std::int16_t>(canvas.width() / 2),
                     static_cast<std::int16_t>(canvas.height() - 1 + height));
}

struct Stride {
  Point knee;
  Point foot;
};

// One leg at a point of the walk: phase 0 has it straight below the hip,
// swinging forward; the knee bends as the leg comes back through.
Stride stride(Point hip, double phase) {
  // At phase 0 both angles are 0 and the foot hangs 8 + 9 = 17 below the hip. At pi the thigh is
  // upright again but the shin trails by 0.7, which lifts the foot to about 14.9.
  const double swing = std::sin(phase) * 0.55;
  const double bend = std::max(0.0, -std::cos(phase)) * 0.7;
  const Point knee = along(hip, swing, 8);
  return {knee, along(knee, swing - bend, 9)};
}

void drawLeg(Canvas& canvas, Point hip, const Stride& leg, double dim) {
  canvas.thickLine(hip, leg.knee, 2.0, upright(Ramp::Wood, 0.2 + dim));
  canvas.thickLine(leg.knee, leg.foot, 1.8, upright(Ramp::Wood, 0.2 + dim));
  canvas.fillEllipse({leg.foot.x + 1.5, leg.foot.y - 0.5}, 3, 1.8, rounded(Ramp::Wood, 0.45 + dim));
}

void drawArm(Canvas& canvas, Point shoulder, double swing, double dim) {
  const Point elbow = along(shoulder, swing, 6);
  const Point hand = along(elbow, swing + 0.5, 5.5);
  canvas.thickLine(shoulder, elbow, 1.8, upright(Ramp::Blue, dim));
  canvas.thickLine(elbow, hand, 1.5, upright(Ramp::Blue, dim));
  canvas.fillEllipse(hand, 1.7, 1.7, rounded(Ramp::Skin, dim));
}

}  // namespace

EncodedShape walker() {
  EncodedShape shape;
  constexpr int kFrames = 8;
  for (int frame = 0; frame < kFrames; ++frame) {
    const double phase = frame * 2 * kPi / kFrames;
    // The body rides so that the lower foot just touches the ground.
    const Stride nearProbe = stride({0, 0}, phase);
    const Stride farProbe = stride({0, 0}, phase + kPi);
    // The probes measure both legs from a hip at 0. In frame 0 the lower foot is at 17, so the hip
    // goes to 25.5 and that foot to 42.5, which leaves the shoe resting on the bottom row, 43.
    const double hipY = 42.5 - std::max(nearProbe.foot.y, farProbe.foot.y);
    const Point hip = {14, hipY};
    const Point shoulder = {14, hipY - 11};

    Canvas canvas(30, 44);
    // The far arm and leg are drawn before the body and dimmed, the near ones after it. Each arm
    // swings against the leg on its own side, hence the opposite signs.
    drawArm(canvas, shoulder, std::sin(phase) * 0.5, 0.3);
    drawLeg(canvas, hip, stride(hip, phase + kPi), 0.25);
    canvas.fillEllipse({14.5, hipY - 6}, 5, 7.5, [](int x, int y, double nx, double ny) {
      return tone(Ramp::Blue, sphereLight(nx, ny * 0.5), x, y);
    });
    canvas.fillRect(10, static_cast<int>(hipY - 2), 10, 2, shade(Ramp::Wood, 4));
    canvas.plot(16, static_cast<int>(hipY - 2), shade(Ramp::Gold, 13));
    canvas.fillEllipse({15, hipY - 17}, 4.5, 4.8, rounded(Ramp::Skin));
    canvas.fillEllipse({13.8, hipY - 19}, 4.6, 3.4, [](int x, int y, double nx, double ny) {
      // Leaves the face uncovered, so the skin drawn before shows through.
      if (ny > 0.3 && nx > -0.1) return FrameImage::kTransparent;
      return tone(Ramp::Wood, sphereLight(nx, ny) * 0.8, x, y);
    });
    canvas.plot(18, static_cast<int>(hipY - 17), kBlack);
    drawLeg(canvas, hip, stride(hip, phase), 0.0);
    drawArm(canvas, shoulder, -std::sin(phase) * 0.5, 0.0);
    canvas.outline(kBlack);
    shape.frames.push_back(footFrame(canvas, Compression::Rle));
  }
  return shape;
}

EncodedShape slime() {
  EncodedShape shape;
  constexpr int kFrames = 4;
  for (int frame = 0; frame < kFrames; ++frame) {
    // Runs 0, 1, 0, -1, so the radii go 12 by 9, 14 by 7, 12 by 9 and 10 by 11. The centre moves
    // with the height, which keeps the underside on the ground.
    const double squash = std::sin(frame * 2 * kPi / kFrames);
    const double radiusX = 12 + 2 * squash;
    const double radiusY = 9 - 2 * squash;
    Canvas canvas(32, 24);
    const Point centre = {16, 24 - radiusY};
    canvas.fillEllipse(centre, radiusX, radiusY, [](int x, int y, double nx, double ny) {
      if (std::hypot(nx + 0.45, ny + 0.5) < 0.18) return shade(Ramp::Green, 15);
      return tone(Ramp::Green, sphereLight(nx, ny) + 0.05, x, y);
    });
    for (const double eye : {-4.0, 4.0}) {
      canvas.fillEllipse({centre.x + eye, centre.y - 1}, 1.6, 2.2, kBlack);
      canvas.plot(static_cast<int>(centre.x + eye - 1), static_cast<int>(centre.y - 2), kWhite);
    }
    canvas.outline(shade(Ramp::Green, 0));
    shape.frames.push_back(footFrame(canvas, Compression::Rle));
  }
  return shape;
}

EncodedShape bat() {
  EncodedShape shape;
  for (const double lift : {-7.0, 6.0}) {
    Canvas canvas(40, 28);
    for (const double side : {-1.0, 1.0}) {
      const Point root = {20 + side * 3, 11};
      const Point elbow = {20 + side * 10, 11 + lift * 0.6};
      const Point tip = {20 + side * 19, 11 + lift};
      // The trailing edge runs back from the tip to below the body in scallops.
      const Point body = {root.x, 15};
      std::vector<Point> wing = {root, elbow, tip};
      for (int scallop = 1; scallop <= 3; ++scallop) {
        const double t = scallop / 4.0;
        // Added to the straight line from tip to body, this gives about 3, 7 and 3 pixels of
        // droop: the odd points are drawn up by 2 to make the edge uneven.
        const double sag = 7 * std::sin(kPi * t) - (scallop % 2) * 2;
        wing.push_back({tip.x + (body.x - tip.x) * t, tip.y + (body.y - tip.y) * t + sag});
      }
      wing.push_back(body);
      canvas.fillPolygon(wing, [](int x, int y, double, double ny) {
        return tone(Ramp::Violet, 0.35 - ny * 0.1 + grain(x, y, 81) * 0.05, x, y);
      });
      // Points 0 to 2 are root, elbow and tip, so 3 and 4 are the first two scallops.
      for (std::size_t finger = 3; finger <= 4; ++finger) canvas.line(elbow, wing[finger], shade(Ramp::Violet, 2));
      canvas.line(root, tip, shade(Ramp::Violet, 3));
    }
    canvas.fillPolygon({{16.5, 5}, {18, 9}, {17, 9}}, shade(Ramp::Violet, 4));
    canvas.fillPolygon({{23.5, 5}, {22, 9}, {23, 9}}, shade(Ramp::Violet, 4));
    canvas.fillEllipse({20, 12}, 4, 5, rounded(Ramp::Violet, 0.15));
    canvas.plot(18, 11, shade(Ramp::Red, 15));
    canvas.plot(21, 11, shade(Ramp::Red, 15));
    canvas.outline(kBlack);
    shape.frames.push_back(hovering(canvas, Compression::Normal, 30));
  }
  return shape;
}

// The lower part fades out through a dither of left-out pixels.
EncodedShape ghost() {
  EncodedShape shape;
  for (int frame = 0; frame < 2; ++frame) {
    Canvas canvas(30, 38);
    std::vector<Point> body = {{3, 13}, {27, 13}};
    for (int wave = 0; wave <= 8; ++wave) {
      const double x = 27 - wave * 3;
      // The hem runs from right to left, back towards the first corner, so that the outline does
      // not cross itself. The frame number shifts the wave along it.
      body.push_back({x, 34 + 3 * std::sin(wave * 1.6 + frame * 1.8)});
    }
    auto sheet = [](int x, int y, double nx, double ny) {
      // Starts at row 24 and is full at row 36, where about 80 in 100 pixels are left out. The
      // noise goes by pixel, so both frames have the same holes.
      const double fade = std::clamp((y - 24) / 12.0, 0.0, 1.0);
      if (grain(x, y, 91) < fade * 0.8) return FrameImage::kTransparent;
      return tone(Ramp::Teal, 0.85 + 0.15 * sphereLight(nx, ny) - std::abs(nx) * 0.25, x, y);
    };
    canvas.fillPolygon(body, sheet);
    canvas.fillEllipse({15, 13}, 12, 11.5, sheet);
    for (const double eye : {10.5, 19.5}) canvas.fillEllipse({eye, 12}, 2.2, 3, shade(Ramp::Teal, 1));
    canvas.fillEllipse({15, 20}, 2.5, 2 + frame, shade(Ramp::Teal, 2));
    // No ring is drawn first, as it would colour the holes of the fade. Frame 1 floats 3 pixels
    // higher, which makes the ghost bob.
    shape.frames.push_back(hovering(canvas, Compression::Rle, 6 + 3 * frame));
  }
  return shape;
}

}  // namespace qzgfx::demo

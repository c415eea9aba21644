/*
 * Draws the demo's interface pictures and returns them as one list of archive entries. Each
 * function paints a Canvas from back to front and passes it to gumpFrame, which encodes it with
 * both offsets zero. Pictures that have states, such as the buttons, the gauge and the checkbox,
 * hold one frame for each state, and the order of the loop fixes the frame numbers. Raised and
 * sunken edges share one routine and differ in the shades they pass to it.
 */
#include <cmath>
#include <numbers>
#include <string_view>

#include "demo/demo_art.h"
#include "demo/demo_canvas.h"

namespace qzgfx::demo {
namespace {

constexpr double kPi = std::numbers::pi;

// Gumps are drawn from their top-left corner.
EncodedFrame gumpFrame(const Canvas& canvas, Compression compression) {
  return encodeFrame(canvas.image(), compression, 0, 0);
}

// A bevelled edge: lit along the top and left, shaded along the bottom and
// right when raised; the other way round when pressed in.
void bevel(Canvas& canvas, int left, int top, int width, int height, int thickness, int light, int dark) {
  // Each step draws a ring one pixel further in. With left 16 and width 28, the first ring runs
  // from column 16 to 43 and the second from 17 to 42.
  for (int step = 0; step < thickness; ++step) {
    const int right = left + width - 1 - step;
    const int bottom = top + height - 1 - step;
    canvas.line({static_cast<double>(left + step), static_cast<double>(top + step)},
                {static_cast<double>(right), static_cast<double>(top + step)}, light);
    canvas.line({static_cast<double>(left + step), static_cast<double>(top + step)},
                {static_cast<double>(left + step), static_cast<double>(bottom)}, light);
    // The dark lines start one pixel in, so the bottom left and top right corners keep the light
    // colour and only the bottom right one is dark.
    canvas.line({static_cast<double>(left + step + 1), static_cast<double>(bottom)},
                {static_cast<double>(right), static_cast<double>(bottom)}, dark);
    canvas.line({static_cast<double>(right), static_cast<double>(top + step + 1)},
                {static_cast<double>(right), static_cast<double>(bottom)}, dark);
  }
}

void raised(Canvas& canvas, int left, int top, int width, int height, int thickness, Ramp ramp) {
  bevel(canvas, left, top, width, height, thickness, shade(ramp, 14), shade(ramp, 3));
}

void sunken(Canvas& canvas, int left, int top, int width, int height, int thickness, Ramp ramp) {
  bevel(canvas, left, top, width, height, thickness, shade(ramp, 3), shade(ramp, 13));
}

int parchment(int x, int y, double nx, double ny) {
  // The larger distance makes the darkening follow the rectangle's border. The sixth power keeps
  // it near the edge: at 0.5 it takes off about 0.005, at 1 the full 0.3.
  const double edge = std::max(std::abs(nx), std::abs(ny));
  return tone(Ramp::Sand, 0.78 - std::pow(edge, 6) * 0.3 + (smoothNoise(x, y, 5.0, 301) - 0.5) * 0.18, x, y);
}

void centredText(Canvas& canvas, int y, std::string_view text, int colour) {
  // The cast to int keeps the subtraction signed; with size_t, text wider than the canvas would
  // wrap to a huge number instead of giving a negative start.
  canvas.text((canvas.width() - static_cast<int>(text.size()) * kCellSize) / 2, y, text, colour);
}

EncodedShape backpack() {
  Canvas canvas(188, 132);
  canvas.fillRect(0, 0, 188, 132, [](int x, int y, double nx, double ny) {
    return tone(Ramp::Wood, 0.5 - (nx + ny) * 0.05 - grain(x / 4, y, 311) * 0.12, x, y);
  });
  raised(canvas, 0, 0, 188, 132, 2, Ramp::Wood);
  sunken(canvas, 7, 17, 174, 108, 2, Ramp::Wood);
  // Fills exactly the inside of the sunken frame, two pixels in from each of its sides.
  canvas.fillRect(9, 19, 170, 104, parchment);
  centredText(canvas, 5, "BACKPACK", shade(Ramp::Gold, 14));
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 5; ++column) {
      // Slots are 28 pixels wide on a pitch of 32, which leaves gaps of 4; the fifth starts at 16
      // + 4 * 32 = 144 and ends at column 171.
      const int left = 16 + column * 32;
      const int top = 26 + row * 32;
      canvas.fillRect(left, top, 28, 28, [](int x, int y, double, double) { return tone(Ramp::Sand, 0.45, x, y); });
      sunken(canvas, left, top, 28, 28, 2, Ramp::Sand);
    }
  }
  for (const Point stud : {Point{4, 4}, Point{183, 4}, Point{4, 127}, Point{183, 127}})
    canvas.fillEllipse(stud, 2.5, 2.5, rounded(Ramp::Gold));
  return {{gumpFrame(canvas, Compression::Normal)}};
}

// Frame 0 is the released button and frame 1 the pressed one, both of the same size.
EncodedShape button(std::string_view label, int width, Compression compression) {
  EncodedShape shape;
  for (const bool pressed : {false, true}) {
    Canvas canvas(width, 18);
    canvas.fillRect(0, 0, width, 18, [pressed](int x, int y, double, double ny) {
      return tone(Ramp::Stone, (pressed ? 0.42 : 0.6) - ny * 0.08, x, y);
    });
    if (pressed) {
      sunken(canvas, 0, 0, width, 18, 2, Ramp::Stone);
    } else {
      raised(canvas, 0, 0, width, 18, 2, Ramp::Stone);
    }
    // The label moves one pixel right and down with the press, matching the darker face and the
    // reversed bevel.
    const int shift = pressed ? 1 : 0;
    canvas.text((width - static_cast<int>(label.size()) * kCellSize) / 2 + shift, 5 + shift, label, kBlack);
    shape.frames.push_back(gumpFrame(canvas, compression));
  }
  return shape;
}

EncodedShape scroll() {
  Canvas canvas(172, 124);
  canvas.fillRect(10, 10, 152, 104, parchment);
  // The rolls are drawn after the sheet so that they cover its ends, at rows 10 to 12 and 111 to
  // 113.
  for (const int top : {1, 111}) {
    // A zero for the sideways part shades the roll only from top to bottom, which makes it look
    // like a cylinder.
    canvas.fillRect(4, top, 164, 12,
                    [](int x, int y, double, double ny) { return tone(Ramp::Sand, sphereLight(0, ny) * 0.85, x, y); });
    for (const double knob : {3.0, 168.0}) canvas.fillEllipse({knob, top + 5.5}, 3.5, 5.5, rounded(Ramp::Wood));
  }
  int line = 20;
  // The empty string still advances the line, leaving a blank row after the greeting. The seven
  // lines start at rows 20 to 92.
  for (const std::string_view text : {"Hail, traveller!", "", "Every picture in", "this folder was", "drawn by our own",
                                      "code. Press ] to", "see the next one."}) {
    centredText(canvas, line, text, shade(Ramp::Wood, 2));
    line += 12;
  }
  return {{gumpFrame(canvas, Compression::Rle)}};
}

EncodedShape healthGauge() {
  EncodedShape shape;
  constexpr int kSteps = 5;
  // The loop includes kSteps, so there are six frames, from empty to full.
  for (int step = 0; step <= kSteps; ++step) {
    Canvas canvas(108, 16);
    canvas.fillRect(0, 0, 108, 16, [](int x, int y, double nx, double ny) {
      return tone(Ramp::Gold, sphereLight(nx * 0.3, ny) * 0.9, x, y);
    });
    canvas.fillRect(4, 4, 100, 8, shade(Ramp::Red, 1));
    // The bright bar lies over the dark trough, which shows where the bar ends: step 3 fills 3 *
    // 100 / 5 = 60 of the 100 pixels, step 0 none.
    canvas.fillRect(4, 4, step * 100 / kSteps, 8, [](int x, int y, double, double ny) {
      return tone(Ramp::Red, 0.85 - ny * 0.1 - (y - 4) * 0.07, x, y);
    });
    // The one-pixel rim sits just outside the trough, so it does not eat into the bar.
    sunken(canvas, 3, 3, 102, 10, 1, Ramp::Gold);
    shape.frames.push_back(gumpFrame(canvas, Compression::Rle));
  }
  return shape;
}

EncodedShape checkbox() {
  EncodedShape shape;
  for (const bool ticked : {false, true}) {
    Canvas canvas(14, 14);
    canvas.fillRect(0, 0, 14, 14, shade(Ramp::Sand, 12));
    sunken(canvas, 0, 0, 14, 14, 2, Ramp::Stone);
    if (ticked) {
      // The two strokes share the point (6, 10), which joins them into one tick.
      canvas.thickLine({3.5, 7}, {6, 10}, 1, shade(Ramp::Green, 5));
      canvas.thickLine({6, 10}, {10.5, 3.5}, 1, shade(Ramp::Green, 5));
    }
    shape.frames.push_back(gumpFrame(canvas, Compression::Normal));
  }
  return shape;
}

EncodedShape medallion() {
  Canvas canvas(66, 66);
  canvas.fillEllipse({33, 33}, 32, 32, [](int x, int y, double nx, double ny) {
    const double r = std::hypot(nx, ny);
    // The tests run from the outside in: a gold rim beyond 0.86, a thin dark groove down to 0.8,
    // then a blue field that dims away from the centre.
    if (r > 0.86) return tone(Ramp::Gold, sphereLight(nx, ny) + 0.1, x, y);
    if (r > 0.8) return shade(Ramp::Gold, 3);
    return tone(Ramp::Blue, 0.55 - r * 0.45 - ny * 0.1, x, y);
  });
  std::vector<Point> star;
  for (int point = 0; point < 10; ++point) {
    // Ten corners lie 36 degrees apart, starting straight up because y grows downwards. Even ones
    // are tips at radius 20 and odd ones notches at radius 8, so point 0 is (33, 13) and point 1
    // about (37.7, 26.5).
    const double angle = -kPi / 2 + point * kPi / 5;
    const double radius = point % 2 == 0 ? 20 : 8;
    star.push_back({33 + std::cos(angle) * radius, 33 + std::sin(angle) * radius});
  }
  canvas.fillPolygon(star,
                     [](int x, int y, double nx, double ny) { return tone(Ramp::Gold, 0.8 - (nx + ny) * 0.2, x, y); });
  return {{gumpFrame(canvas, Compression::Rle)}};
}

EncodedShape dialogueBox() {
  Canvas canvas(308, 60);
  canvas.fillRect(0, 0, 308, 60, [](int x, int y, double, double ny) {
    return tone(Ramp::Stone, 0.55 - ny * 0.1 - grain(x, y, 321) * 0.1, x, y);
  });
  raised(canvas, 0, 0, 308, 60, 2, Ramp::Stone);
  sunken(canvas, 5, 5, 298, 50, 1, Ramp::Stone);
  // The blue panel fits inside the one-pixel sunken frame and darkens by 0.004 a row, from 0.276
  // at row 6 to 0.088 at row 53.
  canvas.fillRect(6, 6, 296, 48, [](int, int y, double, double) { return flatTone(Ramp::Blue, 0.3 - y * 0.004); });
  canvas.text(14, 14, "Hail, traveller! Welcome to QZ.", kWhite);
  canvas.text(14, 30, "Press ] for the next picture,", shade(Ramp::Gold, 13));
  canvas.text(14, 40, "and Right for the next frame.", shade(Ramp::Gold, 13));
  return {{gumpFrame(canvas, Compression::Normal)}};
}

EncodedShape scrollBar() {
  EncodedShape shape;
  for (int position = 0; position < 3; ++position) {
    Canvas canvas(14, 104);
    canvas.fillRect(0, 0, 14, 104, shade(Ramp::Stone, 4));
    sunken(canvas, 0, 0, 14, 104, 1, Ramp::Stone);
    for (const int top : {1, 89}) {
      canvas.fillRect(1, top, 12, 14, shade(Ramp::Stone, 9));
      raised(canvas, 1, top, 12, 14, 1, Ramp::Stone);
      // The tip is above the base for the upper button, rows 5 and 10, and below it for the lower
      // one, rows 99 and 94, so the arrows point away from each other.
      const double tip = top == 1 ? top + 4 : top + 10;
      const double base = top == 1 ? top + 9 : top + 5;
      canvas.fillPolygon({{7, tip}, {10.5, base}, {3.5, base}}, kBlack);
    }
    const int thumb = 16 + position * 30;
    canvas.fillRect(2, thumb, 10, 18, shade(Ramp::Stone, 10));
    raised(canvas, 2, thumb, 10, 18, 1, Ramp::Stone);
    // Adding 0.0 turns the int sum into a double, since a braced Point does not accept a narrowing
    // conversion from a variable int.
    for (const int grip : {5, 8, 11})
      canvas.line({4, thumb + grip + 0.0}, {9, thumb + grip + 0.0}, shade(Ramp::Stone, 5));
    shape.frames.push_back(gumpFrame(canvas, Compression::Rle));
  }
  return shape;
}

}  // namespace

// A picture's place in this list is its entry number. The std::nullopt holds entry 5 empty, so the
// checkbox is entry 6; removing it would renumber the pictures after it.
std::vector<EncodedEntry> demoGumps() {
  return {backpack(),
          button("OK", 48, Compression::Rle),
          button("CANCEL", 64, Compression::Normal),
          scroll(),
          healthGauge(),
          std::nullopt,
          checkbox(),
          medallion(),
          dialogueBox(),
          scrollBar()};
}

}  // namespace qzgfx::demo

/*
 * Draws the demo's furniture, one function for each shape. Each paints a Canvas from back to
 * front, so the order of the fills decides what hides what, then rings the result in black and
 * encodes it with footFrame. woodFace is the shared wood shader, and its light argument is what
 * tells a bright top from a dim front.
 */
#include <array>

#include "demo/demo_art.h"
#include "demo/demo_canvas.h"

namespace qzgfx::demo {
namespace {

// A wooden surface lit from above: lighter on top, darker down its front.
int woodFace(int x, int y, double nx, double ny, double light) {
  // Dividing x by 3 gives three neighbouring pixels the same grain, which stretches it into short
  // streaks along the row.
  return tone(Ramp::Wood, light - nx * 0.1 - ny * 0.08 - grain(x / 3, y, 191) * 0.1, x, y);
}

}  // namespace

EncodedShape anvil() {
  Canvas canvas(38, 32);
  // The wooden block is drawn first because the foot of the anvil overlaps its top rows.
  canvas.fillRect(9, 22, 20, 10, [](int x, int y, double nx, double ny) { return woodFace(x, y, nx, ny, 0.45); });
  canvas.fillPolygon({{1, 5},
                      {9, 3},
                      {34, 3},
                      {36, 5},
                      {36, 10},
                      {27, 11},
                      {25, 16},
                      {29, 20},
                      {29, 23},
                      {9, 23},
                      {9, 20},
                      {13, 16},
                      {11, 11},
                      {7, 9}},
                     [](int x, int y, double nx, double) {
                       // Rows above 5 are the bright upper face; below that the metal starts at
                       // 0.45 and loses 0.01 a row, so row 20 has 0.30 before the nx term.
                       if (y < 5) return tone(Ramp::Grey, 0.85 - nx * 0.1, x, y);
                       return tone(Ramp::Grey, 0.45 - nx * 0.15 - (y - 5) * 0.01, x, y);
                     });
  canvas.outline(kBlack);
  return {{footFrame(canvas, Compression::Normal)}};
}

EncodedShape tableAndStool() {
  Canvas table(50, 32);
  // The legs start at row 10, the last row of the table's front edge, which is drawn later and
  // hides the joint.
  for (const int leg : {5, 42}) table.fillRect(leg, 10, 3, 22, upright(Ramp::Wood, 0.2));
  table.fillPolygon({{6, 1}, {44, 1}, {49, 7}, {1, 7}},
                    [](int x, int y, double nx, double ny) { return woodFace(x, y, nx, ny, 0.75); });
  table.fillRect(1, 7, 49, 4, [](int x, int y, double nx, double ny) { return woodFace(x, y, nx, ny, 0.4); });
  table.fillEllipse({30, 3.5}, 3, 1.5, rounded(Ramp::Grey));
  table.fillRect(12, 1, 4, 3, rounded(Ramp::Red));
  table.outline(kBlack);

  Canvas stool(20, 20);
  // Three legs fan out from one point under the seat, which then covers their upper ends.
  for (const double leg : {4.0, 10.0, 16.0}) stool.thickLine({10, 7}, {leg, 19}, 1, shade(Ramp::Wood, 5));
  stool.fillEllipse({10, 6}, 9, 3.5, [](int x, int y, double nx, double ny) { return woodFace(x, y, nx, ny, 0.7); });
  stool.fillRect(1, 6, 19, 2, shade(Ramp::Wood, 5));
  stool.outline(kBlack);
  return {{footFrame(table, Compression::Normal), footFrame(stool, Compression::Normal)}};
}

EncodedShape bed() {
  Canvas canvas(60, 38);
  canvas.fillRect(1, 4, 6, 34, [](int x, int y, double nx, double ny) { return woodFace(x, y, nx, ny, 0.5); });
  canvas.fillEllipse({4, 5}, 3, 3, rounded(Ramp::Wood));
  canvas.fillRect(54, 16, 5, 22, [](int x, int y, double nx, double ny) { return woodFace(x, y, nx, ny, 0.5); });
  canvas.fillRect(7, 24, 47, 7, [](int x, int y, double nx, double ny) { return woodFace(x, y, nx, ny, 0.4); });
  // The mattress overlaps the top row of the rail, and the cover drawn after it hangs down over
  // both.
  canvas.fillRect(7, 17, 47, 8,
                  [](int x, int y, double, double ny) { return tone(Ramp::Grey, 0.85 - ny * 0.1, x, y); });
  canvas.fillEllipse({14, 15}, 7, 4, rounded(Ramp::Grey, -0.1));
  canvas.fillPolygon({{22, 13}, {54, 15}, {54, 28}, {20, 28}}, [](int x, int y, double nx, double ny) {
    // Two sets of diagonals cross every eight pixels to form the stitching: at (24, 16) both x + y
    // = 40 and x - y = 8 divide by 8, so that pixel is 0.2 darker.
    const bool quilt = (x + y) % 8 == 0 || (x - y + 64) % 8 == 0;
    return tone(Ramp::Red, 0.6 - nx * 0.1 - ny * 0.15 - (quilt ? 0.2 : 0.0), x, y);
  });
  canvas.outline(kBlack);
  return {{footFrame(canvas, Compression::Normal)}};
}

EncodedShape bookshelf() {
  Canvas canvas(42, 58);
  canvas.fillRect(0, 0, 42, 58, [](int x, int y, double nx, double ny) { return woodFace(x, y, nx, ny, 0.5); });
  constexpr std::array kCovers = {Ramp::Red, Ramp::Blue, Ramp::Green, Ramp::Violet, Ramp::Gold, Ramp::Teal, Ramp::Rose};
  for (int shelf = 0; shelf < 3; ++shelf) {
    // The shelf floors fall at 18, 36 and 54, and each recess is the 15 rows above its floor.
    const int floor = 18 + shelf * 18;
    canvas.fillRect(3, floor - 15, 36, 15, shade(Ramp::Wood, 2));
    for (int x = 4, book = 0; x < 37; ++book) {
      // Sizes come from grain on the book and shelf numbers; a grain of 0.5 gives a width of 3 + 1
      // = 4 and a height of 10 + 2 = 12.
      const int width = 3 + static_cast<int>(grain(book, shelf, 201) * 3);
      const int height = 10 + static_cast<int>(grain(book, shelf, 202) * 4);
      // Keeps the last book inside the recess, whose rightmost column is 38.
      if (x + width > 38) break;
      // Steps of 3 through seven colours visit each one before repeating, so neighbouring books
      // differ; the shelf number shifts the starting colour.
      const Ramp cover = kCovers[(book * 3 + shelf) % kCovers.size()];
      canvas.fillRect(x, floor - height, width, height, [cover](int px, int py, double nx, double) {
        const bool band = py % 9 == 2;
        return tone(cover, sphereLight(nx, -0.2) * 0.8 + (band ? 0.25 : 0.0), px, py);
      });
      x += width + (grain(book, shelf, 203) > 0.8 ? 2 : 0);
    }
  }
  canvas.outline(kBlack);
  return {{footFrame(canvas, Compression::Normal)}};
}

}  // namespace qzgfx::demo

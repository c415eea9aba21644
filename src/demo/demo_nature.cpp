/*
 * Builds plants and rocks by handing colour functions to the canvas, which calls them with pixel
 * coordinates and with a position relative to the shape being filled. Noise taken at the pixel
 * coordinates gives texture, while the relative position gives light and shade. The oak and the
 * bush share drawFoliage and differ in their blobs and leaf colours. Variants such as seasons,
 * snow, berries or petal colours become separate frames of one shape. Paint order is depth order,
 * and the outline follows once a canvas is fully painted.
 */
#include <cmath>
#include <functional>
#include <numbers>

#include "demo/demo_art.h"
#include "demo/demo_canvas.h"

namespace qzgfx::demo {
namespace {

struct Blob {
  Point centre;
  double radiusX;
  double radiusY;
};

// Leaves: the lit shape of the clump, broken up into small bunches.
using LeafColour = std::function<int(int x, int y, double brightness)>;

// Paints the blobs in list order, so callers list the rear ones first. The colour function
// receives a brightness that already includes light, texture and dimming, and it only has to
// choose the ramp.
void drawFoliage(Canvas& canvas, const std::vector<Blob>& blobs, double backDim, const LeafColour& colour) {
  for (std::size_t i = 0; i < blobs.size(); ++i) {
    // Integer division decides what counts as the back: 4 of the oak's 9 blobs and 2 of the bush's
    // 5 are dimmed.
    const double dim = i < blobs.size() / 2 ? backDim : 0.0;
    canvas.fillEllipse(blobs[i].centre, blobs[i].radiusX, blobs[i].radiusY, [&](int x, int y, double nx, double ny) {
      // The noise follows canvas coordinates, not the blob, so the leaf bunches run on across
      // overlapping blobs.
      const double bunches = smoothNoise(x, y, 3.0, 7) - 0.5;
      return colour(x, y, sphereLight(nx, ny) * 0.9 + bunches * 0.55 - dim);
    });
  }
}

Canvas oakCanvas(const LeafColour& leaves) {
  Canvas canvas(88, 120);
  const double middle = 44;
  for (int y = 66; y < 120; ++y) {
    // The trunk keeps a half width of 7 down to row 104, then flares by 0.6 a row to 16 at row
    // 119.
    const double halfWidth = 7 + std::max(0.0, y - 104.0) * 0.6;
    for (int x = static_cast<int>(middle - halfWidth); x <= middle + halfWidth; ++x) {
      const double nx = (x + 0.5 - middle) / halfWidth;
      // Stretching x and squeezing y turns a noise cell of 2 into half a pixel across and 4 rows
      // down, which reads as upright bark grooves.
      const double bark = smoothNoise(x * 4.0, y * 0.5, 2.0, 3) * 0.3;
      canvas.plot(x, y, tone(Ramp::Wood, sphereLight(nx, -0.2) * 0.85 - bark, x, y));
    }
  }
  // The branches go in before the leaves so that the foliage hides their upper ends.
  canvas.thickLine({44, 80}, {24, 52}, 3, upright(Ramp::Wood, 0.15));
  canvas.thickLine({46, 76}, {66, 48}, 3, upright(Ramp::Wood, 0.15));
  drawFoliage(canvas,
              {{{26, 54}, 20, 16},
               {{62, 54}, 20, 16},
               {{44, 30}, 26, 22},
               {{20, 38}, 16, 14},
               {{68, 38}, 16, 14},
               {{44, 50}, 24, 18},
               {{30, 24}, 16, 14},
               {{58, 24}, 16, 14},
               {{44, 14}, 16, 12}},
              0.3, leaves);
  for (int tuft = 0; tuft < 7; ++tuft) {
    const double x = 28 + tuft * 5.3;
    // Tufts cycle through three leans and three shades and alternate between two heights, so
    // neighbours differ without any random input.
    canvas.line({x, 119}, {x - 2 + tuft % 3, 113.0 + tuft % 2 * 2}, shade(Ramp::Green, 6 + tuft % 3 * 2));
  }
  canvas.outline(kBlack);
  return canvas;
}

}  // namespace

EncodedShape oakTree() {
  const LeafColour summer = [](int x, int y, double b) { return tone(Ramp::Leaf, b, x, y); };
  const LeafColour autumn = [](int x, int y, double b) {
    // A cell size of 6 makes the red leaves gather in patches instead of scattering as single
    // pixels.
    return tone(smoothNoise(x, y, 6.0, 11) > 0.62 ? Ramp::Red : Ramp::Gold, b - 0.05, x, y);
  };
  const LeafColour blossom = [](int x, int y, double b) {
    return smoothNoise(x, y, 2.5, 5) > 0.6 ? tone(Ramp::Rose, b + 0.25, x, y) : tone(Ramp::Leaf, b, x, y);
  };
  EncodedShape shape;
  for (const LeafColour& leaves : {summer, autumn, blossom})
    shape.frames.push_back(footFrame(oakCanvas(leaves), Compression::Normal));
  return shape;
}

EncodedShape pineTree() {
  EncodedShape shape;
  for (const bool snowy : {false, true}) {
    Canvas canvas(48, 100);
    canvas.fillRect(21, 82, 6, 18, upright(Ramp::Wood));
    // The lowest tier is painted first so that each higher one overlaps it: tier 1 starts at row
    // 19, while tier 0 hangs down to row 40.
    for (int tier = 3; tier >= 0; --tier) {
      const double top = 2 + tier * 17;
      const double bottom = 40 + tier * 16;
      const double halfWidth = 9 + tier * 5;
      std::vector<Point> corners = {{24, top}};
      for (int tooth = 0; tooth <= 6; ++tooth) {
        // The hem runs from right to left, with odd corners raised by 6 rows. For tier 0 the
        // corners lie at x = 33, 30, 27, 24, 21, 18 and 15.
        const double x = 24 + halfWidth - tooth * halfWidth / 3;
        corners.push_back({x, bottom - (tooth % 2) * 6});
      }
      // Each tier darkens towards its top, where the tier above shades it.
      canvas.fillPolygon(corners, [&](int x, int y, double nx, double ny) {
        // Finds the row of the slanting side above this pixel, so that snow depth is measured from
        // the slope. In tier 0, x = 28 gives 2 + 4.5 * 38 / 9 = 21.
        const double edge = top + std::abs(x + 0.5 - 24) * (bottom - top) / halfWidth;
        if (snowy && y - edge < 3 + grain(x, y, 9) * 3 - nx) return tone(Ramp::Grey, 0.97 - nx * 0.15, x, y);
        return tone(Ramp::Leaf, 0.55 - nx * 0.3 + ny * 0.25 + (grain(x, y, tier) - 0.5) * 0.35, x, y);
      });
    }
    canvas.outline(kBlack);
    shape.frames.push_back(footFrame(canvas, Compression::Rle));
  }
  return shape;
}

EncodedShape rocks() {
  auto stone = [](double dim) {
    // The returned painter outlives the call that made it, so dim must be captured by value; a
    // reference would dangle.
    return [dim](int x, int y, double nx, double ny) {
      const double lumps = smoothNoise(x, y, 4.0, 21) - 0.5;
      const double crack = smoothNoise(x, y, 2.0, 22) > 0.8 ? 0.25 : 0.0;
      return tone(Ramp::Stone, sphereLight(nx * 0.9, ny) + lumps * 0.4 - crack - dim, x, y);
    };
  };
  Canvas boulder(46, 30);
  boulder.fillEllipse({23, 18}, 21, 15, stone(0.0));
  boulder.outline(kBlack);

  Canvas pile(52, 28);
  // The two rear stones are dimmed so that the front one, painted last, stands out where they
  // overlap.
  pile.fillEllipse({16, 18}, 13, 10, stone(0.15));
  pile.fillEllipse({38, 19}, 12, 9, stone(0.1));
  pile.fillEllipse({26, 21}, 11, 7, stone(0.0));
  pile.outline(kBlack);

  Canvas mossy(34, 22);
  mossy.fillEllipse({17, 13}, 15, 10, [&](int x, int y, double nx, double ny) {
    // Noise shifts the moss line to make it ragged: at 0.5 moss ends at ny = -0.1, at 0.7 it
    // reaches down to 0.08.
    if (ny < -0.1 + (smoothNoise(x, y, 3.0, 23) - 0.5) * 0.9)
      return tone(Ramp::Green, sphereLight(nx, ny) * 0.8 - 0.1 + grain(x, y, 24) * 0.2, x, y);
    // Calls the plain stone painter with the same coordinates, so bare patches share the texture
    // of the other rocks.
    return stone(0.0)(x, y, nx, ny);
  });
  mossy.outline(kBlack);

  return {{footFrame(boulder, Compression::Normal), footFrame(pile, Compression::Normal),
           footFrame(mossy, Compression::Normal)}};
}

EncodedShape bush() {
  EncodedShape shape;
  for (const bool berries : {false, true}) {
    Canvas canvas(44, 28);
    drawFoliage(canvas, {{{12, 18}, 11, 9}, {{32, 18}, 11, 9}, {{22, 12}, 14, 11}, {{14, 20}, 9, 7}, {{30, 20}, 10, 7}},
                0.2, [](int x, int y, double b) { return tone(Ramp::Green, b - 0.1, x, y); });
    if (berries) {
      for (int berry = 0; berry < 9; ++berry) {
        // The berry number stands in for a pixel column, and 1 or 2 for the row, to draw separate
        // values for x and y.
        const Point at = {7 + grain(berry, 1, 31) * 30, 6 + grain(berry, 2, 31) * 16};
        canvas.fillEllipse(at, 1.6, 1.6, rounded(Ramp::Red));
      }
    }
    canvas.outline(kBlack);
    shape.frames.push_back(footFrame(canvas, Compression::Rle));
  }
  return shape;
}

EncodedShape mushrooms() {
  Canvas canvas(34, 22);
  struct Mushroom {
    double x;
    double stemTop;
    double capRadius;
  };
  for (const Mushroom& m : {Mushroom{9, 10, 7}, Mushroom{24, 6, 9}, Mushroom{16, 15, 5}}) {
    canvas.fillRect(static_cast<int>(m.x - 2), static_cast<int>(m.stemTop), 4, static_cast<int>(22 - m.stemTop),
                    upright(Ramp::Sand));
    canvas.fillEllipse({m.x, m.stemTop + 1}, m.capRadius, m.capRadius * 0.75, [&](int x, int y, double nx, double ny) {
      // Cutting the ellipse below 0.35 of its half height leaves a domed cap with a flat
      // underside.
      if (ny > 0.35) return FrameImage::kTransparent;
      // Halving the coordinates as integers gives each 2 by 2 block one value, so the spots are
      // not single pixels.
      if (grain(x / 2, y / 2, 41) > 0.82) return tone(Ramp::Grey, 0.95, x, y);
      return tone(Ramp::Red, sphereLight(nx, ny), x, y);
    });
  }
  canvas.outline(kBlack);
  return {{footFrame(canvas, Compression::Rle)}};
}

EncodedShape flowers() {
  EncodedShape shape;
  for (const Ramp petals : {Ramp::Rose, Ramp::Gold, Ramp::Violet}) {
    Canvas canvas(30, 22);
    for (int stem = 0; stem < 4; ++stem) {
      const double x = 5 + stem * 6.5;
      const double top = 5 + (stem % 2) * 5;
      canvas.line({x, 21}, {x + (stem % 2 ? 1 : -1), top}, shade(Ramp::Green, 7));
      canvas.line({x, 17}, {x + 3, 14}, shade(Ramp::Green, 9));
      // Petals sit 72 degrees apart and 2.2 from the centre. Neighbouring centres are about 2.6
      // apart, less than two radii of 1.7, so the ring has no gaps.
      for (int petal = 0; petal < 5; ++petal) {
        const double angle = petal * 2 * std::numbers::pi / 5;
        canvas.fillEllipse({x + std::cos(angle) * 2.2, top + std::sin(angle) * 2.2}, 1.7, 1.7, rounded(petals));
      }
      // Painted after the petals, or their inner edges would cover it.
      canvas.fillEllipse({x, top}, 1.2, 1.2, shade(Ramp::Gold, 14));
    }
    canvas.outline(kBlack);
    shape.frames.push_back(footFrame(canvas, Compression::Rle));
  }
  return shape;
}

}  // namespace qzgfx::demo

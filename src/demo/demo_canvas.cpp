/*
 * Holds the drawing and shading that the demo's art is built from. Figures and text reach the
 * picture through plot, which clips them, while outline reads a copy of the picture and writes
 * directly. Paints turn a surface position into light with sphereLight, roughen it with noise and
 * let tone pick the palette shade.
 */
#include "demo/demo_canvas.h"

#include <array>
#include <cstdint>

#include "platform/glyphs.h"

namespace qzgfx::demo {
namespace {

constexpr std::array<std::array<double, 4>, 4> kBayer = {
    {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};
constexpr double kAmbient = 0.18;
constexpr double kLightX = -0.45;
constexpr double kLightY = -0.55;
constexpr double kLightZ = 0.70;

}  // namespace

void Canvas::line(Point from, Point to, int colour) {
  const double length = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
  const int steps = std::max(1, static_cast<int>(std::ceil(length)));
  for (int step = 0; step <= steps; ++step) {
    const double t = static_cast<double>(step) / steps;
    // Rounded, not floored, so that a step that lands a hair below a whole
    // pixel does not leave a gap in the line.
    plot(static_cast<int>(std::lround(from.x + (to.x - from.x) * t)),
         static_cast<int>(std::lround(from.y + (to.y - from.y) * t)), colour);
  }
}

void Canvas::outline(int colour) {
  // Neighbours are looked up in this copy; in the live picture, fresh ring pixels would count as
  // drawn and the ring would spread right and down.
  const FrameImage drawn = image_;
  auto drawnAt = [&drawn](int x, int y) {
    return x >= 0 && y >= 0 && x < drawn.width && y < drawn.height && drawn.at(x, y) != FrameImage::kTransparent;
  };
  for (int y = 0; y < height(); ++y) {
    for (int x = 0; x < width(); ++x) {
      if (drawnAt(x, y)) continue;
      if (drawnAt(x - 1, y) || drawnAt(x + 1, y) || drawnAt(x, y - 1) || drawnAt(x, y + 1)) image_.at(x, y) = colour;
    }
  }
}

void Canvas::text(int x, int y, std::string_view characters, int colour) {
  for (const char character : characters) {
    // Without the unsigned cast, a character above 127 could give a negative index.
    const Glyph& glyph = kGlyphSet.glyphs[static_cast<std::uint8_t>(character)];
    for (int row = 0; row < kCellSize; ++row)
      for (int column = 0; column < kCellSize; ++column)
        if ((glyph[row] & (0x80 >> column)) != 0) plot(x + column, y + row, colour);
    x += kCellSize;
  }
}

bool Canvas::contains(const std::vector<Point>& corners, Point at) {
  bool inside = false;
  for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
    const Point& a = corners[i];
    const Point& b = corners[j];
    // An edge counts only if its ends lie on different sides of the pixel's row, so a level edge
    // never reaches the division by zero.
    if ((a.y > at.y) != (b.y > at.y) && at.x < (b.x - a.x) * (at.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

double sphereLight(double nx, double ny) {
  // A cylinder paint can pass a normal longer than 1, as with nx near 1 and ny -0.2; the limit
  // keeps the root real.
  const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
  const double lightLength = std::sqrt(kLightX * kLightX + kLightY * kLightY + kLightZ * kLightZ);
  const double diffuse = std::max(0.0, (nx * kLightX + ny * kLightY + nz * kLightZ) / lightLength);
  return kAmbient + (1 - kAmbient) * diffuse;
}

int tone(Ramp ramp, double brightness, int x, int y) {
  const double threshold = (kBayer[y & 3][x & 3] + 0.5) / 16;
  // With 16 shades, brightness 0.5 gives level 7.5: the 8 cells of each 4 by 4 tile with
  // thresholds above 0.5 take shade 8, the others 7. Thresholds stay below 1, so full brightness
  // cannot pass the last shade.
  const double level = std::clamp(brightness, 0.0, 1.0) * (shadesOf(ramp) - 1);
  return shade(ramp, static_cast<int>(std::floor(level + threshold)));
}

int flatTone(Ramp ramp, double brightness) {
  return shade(ramp, static_cast<int>(std::lround(std::clamp(brightness, 0.0, 1.0) * (shadesOf(ramp) - 1))));
}

double grain(int x, int y, int seed) {
  // Unsigned arithmetic lets the products wrap and accepts negative coordinates.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFF) / 65535.0;
}

double smoothNoise(double x, double y, double cellSize, int seed) {
  const double cx = x / cellSize;
  const double cy = y / cellSize;
  const int x0 = static_cast<int>(std::floor(cx));
  const int y0 = static_cast<int>(std::floor(cy));
  // The curve is flat at both ends, so the noise shows no creases where cells meet.
  auto ease = [](double t) { return t * t * (3 - 2 * t); };
  const double tx = ease(cx - x0);
  const double ty = ease(cy - y0);
  const double top = grain(x0, y0, seed) + (grain(x0 + 1, y0, seed) - grain(x0, y0, seed)) * tx;
  const double bottom = grain(x0, y0 + 1, seed) + (grain(x0 + 1, y0 + 1, seed) - grain(x0, y0 + 1, seed)) * tx;
  return top + (bottom - top) * ty;
}

EncodedFrame footFrame(const Canvas& canvas, Compression compression) {
  return encodeFrame(canvas.image(), compression, static_cast<std::int16_t>(canvas.width() / 2),
                     static_cast<std::int16_t>(canvas.height() - 1));
}

}  // namespace qzgfx::demo

#pragma once

#include <algorithm>
#include <cmath>
#include <string_view>
#include <type_traits>
#include <vector>

#include "archive/archive_writer.h"
#include "demo/demo_palette.h"

namespace qzgfx::demo {

struct Point {
  double x;
  double y;
};

// A picture being drawn for a frame. Paints are either a colour or a
// function (x, y, nx, ny) -> colour, where nx and ny run from -1 to 1 across
// the filled figure, so that a paint can shade it as a rounded surface.
class Canvas {
 public:
  Canvas(int width, int height) : image_(width, height) {}

  int width() const { return image_.width; }
  int height() const { return image_.height; }
  const FrameImage& image() const { return image_; }

  // Pixels outside the picture are dropped, so figures may run over its edges.
  void plot(int x, int y, int colour) {
    if (inside(x, y)) image_.at(x, y) = colour;
  }

  template <typename Paint>
  void fillRect(int left, int top, int rectWidth, int rectHeight, const Paint& paint) {
    for (int y = top; y < top + rectHeight; ++y)
      for (int x = left; x < left + rectWidth; ++x)
        plotPaint(paint, x, y, across(x + 0.5, left, rectWidth), across(y + 0.5, top, rectHeight));
  }

  template <typename Paint>
  void fillEllipse(Point centre, double radiusX, double radiusY, const Paint& paint) {
    for (int y = static_cast<int>(std::floor(centre.y - radiusY)); y <= centre.y + radiusY; ++y) {
      for (int x = static_cast<int>(std::floor(centre.x - radiusX)); x <= centre.x + radiusX; ++x) {
        const double nx = (x + 0.5 - centre.x) / radiusX;
        const double ny = (y + 0.5 - centre.y) / radiusY;
        if (nx * nx + ny * ny <= 1.0) plotPaint(paint, x, y, nx, ny);
      }
    }
  }

  // Fills the polygon by the even-odd rule, sampling each pixel's centre.
  template <typename Paint>
  void fillPolygon(const std::vector<Point>& corners, const Paint& paint) {
    const auto [minX, maxX] = std::minmax_element(corners.begin(), corners.end(), byX);
    const auto [minY, maxY] = std::minmax_element(corners.begin(), corners.end(), byY);
    const double spanX = std::max(maxX->x - minX->x, 1.0);
    const double spanY = std::max(maxY->y - minY->y, 1.0);
    for (int y = static_cast<int>(std::floor(minY->y)); y <= maxY->y; ++y) {
      for (int x = static_cast<int>(std::floor(minX->x)); x <= maxX->x; ++x) {
        if (!contains(corners, {x + 0.5, y + 0.5})) continue;
        plotPaint(paint, x, y, across(x + 0.5, minX->x, spanX), across(y + 0.5, minY->y, spanY));
      }
    }
  }

  void line(Point from, Point to, int colour);
  // A line of round dots, radius pixels from its middle to its edge.
  template <typename Paint>
  void thickLine(Point from, Point to, double radius, const Paint& paint) {
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    const int steps = std::max(1, static_cast<int>(std::ceil(length * 2)));
    for (int step = 0; step <= steps; ++step) {
      const double t = static_cast<double>(step) / steps;
      fillEllipse({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, radius, radius, paint);
    }
  }

  // Rings everything drawn so far with a line of one colour, as the game's
  // sprites are ringed to stand out on any ground.
  void outline(int colour);
  // Text in the PC's 8x8 glyphs, the top-left of the first glyph at (x, y).
  void text(int x, int y, std::string_view characters, int colour);

 private:
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }
  static bool byX(const Point& a, const Point& b) { return a.x < b.x; }
  static bool byY(const Point& a, const Point& b) { return a.y < b.y; }
  static double across(double at, double start, double span) { return 2 * (at - start) / span - 1; }
  static bool contains(const std::vector<Point>& corners, Point at);

  template <typename Paint>
  void plotPaint(const Paint& paint, int x, int y, double nx, double ny) {
    if constexpr (std::is_convertible_v<Paint, int>) {
      plot(x, y, paint);
    } else {
      const int colour = paint(x, y, nx, ny);
      if (colour != FrameImage::kTransparent) plot(x, y, colour);
    }
  }

  FrameImage image_;
};

// How much light a surface catches, 0 to 1, with the light from the upper
// left and in front; nx and ny are the surface normal's sideways parts.
double sphereLight(double nx, double ny);
// A shade of a ramp for a brightness of 0 to 1, ordered-dithered by pixel
// position so that gradients look smooth with 16 shades.
int tone(Ramp ramp, double brightness, int x, int y);
// The same shade without dithering, for art that must stay in long runs.
int flatTone(Ramp ramp, double brightness);
// Repeatable noise, 0 to 1: per pixel, and smooth at a given cell size.
double grain(int x, int y, int seed);
double smoothNoise(double x, double y, double cellSize, int seed);

// A paint that shades a figure as a lit, rounded surface of one ramp.
inline auto rounded(Ramp ramp, double dim = 0.0) {
  return [ramp, dim](int x, int y, double nx, double ny) { return tone(ramp, sphereLight(nx, ny) - dim, x, y); };
}
// A paint that shades a figure as an upright cylinder of one ramp.
inline auto upright(Ramp ramp, double dim = 0.0) {
  return [ramp, dim](int x, int y, double nx, double) { return tone(ramp, sphereLight(nx, -0.2) - dim, x, y); };
}

// Frames whose origin is the figure's foot: the middle of its bottom row.
EncodedFrame footFrame(const Canvas& canvas, Compression compression);

}  // namespace qzgfx::demo

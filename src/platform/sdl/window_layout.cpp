#include "platform/sdl/private/window_layout.h"

#include <algorithm>
#include <cstdlib>

namespace qzgfx::sdl {
namespace {

// A monitor's pixel is 6/5 as tall as wide: 5 across and 6 down is exact.
constexpr int kMonitorAcross = 5;
constexpr int kMonitorDown = 6;
constexpr PixelSize kLargestShownPart{8192, 4096};

// How far the scales' shape is from a monitor's pixel, as a fraction whose
// numerator and denominator are given, so that two can be compared exactly.
struct ShapeError {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
};

ShapeError shapeError(Scales scales) {
  return {std::abs(kMonitorAcross * scales.down - kMonitorDown * scales.across), scales.across};
}

bool nearerShape(Scales candidate, Scales best) {
  const ShapeError a = shapeError(candidate);
  const ShapeError b = shapeError(best);
  const std::int64_t left = a.numerator * b.denominator;
  const std::int64_t right = b.numerator * a.denominator;
  if (left != right) return left < right;
  return candidate.across * candidate.down > best.across * best.down;
}

Scales largestMonitorScales(int mostAcross, int mostDown) {
  Scales best{0, 0};
  for (int across = 1; across <= mostAcross; ++across) {
    // For each scale across, the scale down nearest the shape, or the largest that fits.
    const int nearestDown = (kMonitorDown * across + kMonitorAcross / 2) / kMonitorAcross;
    const Scales candidate{across, std::min(nearestDown, mostDown)};
    if (best.across == 0 || nearerShape(candidate, best)) best = candidate;
  }
  return best;
}

}  // namespace

Scales largestScales(PixelSize room, PixelShape shape) {
  const int mostAcross = std::max(room.width, 0) / kScreenWidth;
  const int mostDown = std::max(room.height, 0) / kScreenHeight;
  if (mostAcross == 0 || mostDown == 0) return {0, 0};
  if (shape == PixelShape::Monitor) return largestMonitorScales(mostAcross, mostDown);
  const int scale = std::min(mostAcross, mostDown);
  return {scale, scale};
}

PixelShape pixelShapeOf(const WindowOptions& options) {
  return options.monitorShape ? PixelShape::Monitor : PixelShape::Square;
}

PixelSize firstWindowSize(const WindowOptions& options, PixelSize usableArea, PixelSize frame) {
  Scales scales{1, 1};
  const PixelSize room{usableArea.width - frame.width, usableArea.height - frame.height};
  if (options.scale) {
    scales = {*options.scale, *options.scale};
  } else if (const Scales fitting = largestScales(room, pixelShapeOf(options)); fitting.across > 0) {
    scales = fitting;
  }
  return {scales.across * kScreenWidth, scales.down * kScreenHeight};
}

PixelSize shownPartOfOversizedWindow(PixelSize window, PixelSize monitor) {
  PixelSize part{std::min(window.width, monitor.width), std::min(window.height, monitor.height)};
  if (!surfaceFits(part))
    part = {std::min(part.width, kLargestShownPart.width), std::min(part.height, kLargestShownPart.height)};
  return part;
}

}  // namespace qzgfx::sdl

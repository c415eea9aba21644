#pragma once

#include <cstdint>

#include "platform/display.h"
#include "platform/sdl/window_options.h"

namespace qzgfx::sdl {

// How big a window is and how the 320x200 screen fits into it.

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The shape of one screen pixel in the window: a square, or 6/5 as tall as
// wide, as a 4:3 monitor showed the 320x200 screen.
enum class PixelShape { Square = 0, Monitor = 1 };

// Window pixels per screen pixel, across and down; 0 when the screen does
// not fit once.
struct Scales {
  int across = 0;
  int down = 0;
  bool operator==(const Scales&) const = default;
};

// The largest whole scales at which the screen fits into room. A square
// pixel takes the same scale both ways. A monitor's pixel takes 5 across
// and 6 down, or a multiple, where that fits; where it does not, the whole
// scales whose shape comes nearest, the larger of two as near.
Scales largestScales(PixelSize room, PixelShape shape);

// The room a window manager's frame (title bar and borders) takes around a
// window: enough for the usual ones, which cannot be asked before the window
// is shown.
inline constexpr PixelSize kUsualFrame{16, 40};

// The window's size when it first opens: at the scale asked for, else at the
// largest that fits the desktop's usable area with the frame around it, at
// least one window pixel a screen pixel.
PixelSize firstWindowSize(const WindowOptions& options, PixelSize usableArea, PixelSize frame);

PixelShape pixelShapeOf(const WindowOptions& options);

// The most window pixels SDL is asked to hold, an 8K monitor's worth (128 MiB
// at 32 bits): far more than any window needs, and far less than the 2 GiB at
// which SDL's own sums overflow.
inline constexpr std::int64_t kLargestSurfacePixels = std::int64_t{1} << 25;

constexpr bool surfaceFits(PixelSize size) {
  return std::int64_t{size.width} * std::int64_t{size.height} <= kLargestSurfacePixels;
}

// The largest scale whose window fits those pixels.
inline constexpr int kLargestScale = [] {
  int scale = 1;
  while (surfaceFits({(scale + 1) * kScreenWidth, (scale + 1) * kScreenHeight})) ++scale;
  return scale;
}();

// Of a window too large for SDL's pixels, the part at its top-left corner in
// which the screen is shown, the rest staying black: at most the monitor's
// size, as much of a window as anyone sees at once, and never more than the
// pixels SDL may be asked for.
PixelSize shownPartOfOversizedWindow(PixelSize window, PixelSize monitor);

}  // namespace qzgfx::sdl

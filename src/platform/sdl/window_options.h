#pragma once

#include <optional>

namespace qzgfx {

// How the window first shows the screen, as the command line asks.
struct WindowOptions {
  // Each screen pixel this many window pixels square; the largest scale that
  // fits the desktop when not given.
  std::optional<int> scale;
  bool fullscreen = false;
  // Screen pixels 6/5 as tall as wide, the shape a monitor of the time gave
  // the 320x200 screen.
  bool monitorShape = false;
};

}  // namespace qzgfx

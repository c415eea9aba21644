#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/display.h"
#include "platform/sdl/private/colour_table.h"
#include "platform/sdl/private/sdl_handles.h"

namespace qzgfx::sdl {

// The window that shows the 320x200 screen, pixel-exact at a whole scale.
// It shows the Display as it is, never more often than the monitor refreshes.
class SdlScreen {
 public:
  // Opens the window hidden; throws WindowUnavailable when it cannot.
  SdlScreen();

  // Shows the window while the display is in graphics mode and hides it
  // otherwise; presents the screen when it changed and a refresh is due.
  void follow(const Display& display);
  // The window was exposed or resized: what it shows must be drawn again.
  void repaint() { repaintWanted_ = true; }
  // The window moved to another monitor, which may refresh at another rate.
  void readRefreshRate();
  void toggleFullscreen();

 private:
  using Clock = std::chrono::steady_clock;

  void enterFullscreen();
  void setVisible(bool visible);
  void present(const Display& display);
  void uploadPixels(const Display& display);

  WindowHandle window_;
  RendererHandle renderer_;
  TextureHandle texture_;
  bool visible_ = false;
  bool repaintWanted_ = false;
  ColourTable colours_{};
  std::optional<std::uint64_t> shownPaletteRevision_;
  std::optional<std::uint64_t> shownPixelRevision_;
  Clock::duration refreshInterval_{};
  std::optional<Clock::time_point> lastPresent_;
};

}  // namespace qzgfx::sdl

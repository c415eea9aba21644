#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/display.h"
#include "platform/sdl/private/colour_table.h"
#include "platform/sdl/private/sdl_handles.h"
#include "platform/sdl/private/window_system.h"

namespace qzgfx::sdl {

// The window that shows the 320x200 screen, pixel-exact at a whole scale.
// It shows the Display as it is, never more often than the monitor refreshes,
// and sends the window system only the part that changed since it last did.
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
  bool followPalette(const Display& display, const SDL_PixelFormat& format);

  WindowHandle window_;
  bool visible_ = false;
  bool repaintWanted_ = false;
  ColourTable colours_{};
  Uint32 coloursFormat_ = SDL_PIXELFORMAT_UNKNOWN;
  std::optional<std::uint64_t> shownPaletteRevision_;
  std::optional<std::uint64_t> shownPixelRevision_;
  // What the window shows, to find what changed since.
  std::array<std::uint8_t, kScreenPixels> shownPixels_{};
  PixelSize paintedSize_;
  Clock::duration refreshInterval_{};
  std::optional<Clock::time_point> lastPresent_;
};

}  // namespace qzgfx::sdl

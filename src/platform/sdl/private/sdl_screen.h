#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/display.h"
#include "platform/sdl/private/colour_table.h"
#include "platform/sdl/private/sdl_handles.h"
#include "platform/sdl/private/window_layout.h"
#include "platform/sdl/window_options.h"

namespace qzgfx::sdl {

// The window that shows the 320x200 screen, pixel-exact at whole scales.
// It shows the Display as it is, never more often than the monitor refreshes,
// and sends the window system only the part that changed since it last did.
class SdlScreen {
 public:
  using Clock = std::chrono::steady_clock;

  // Opens the window hidden, at its first size; throws WindowUnavailable
  // when it cannot.
  explicit SdlScreen(const WindowOptions& options);

  // Shows the window while the display is in graphics mode and hides it
  // otherwise; presents the screen when it changed and a refresh is due.
  void follow(const Display& display);
  // The window was exposed or resized: what it shows must be drawn again.
  void repaint() { repaintWanted_ = true; }
  // The window moved to another monitor, which may refresh at another rate.
  void readRefreshRate();
  void toggleFullscreen();
  // Whether the window shows less than the display holds: a change made
  // too soon after the last present, or a repaint the window asked for.
  bool behind(const Display& display) const;
  // When the monitor next refreshes, after the last present.
  Clock::time_point nextRefresh() const;

 private:
  void enterFullscreen();
  bool fullscreenMayBeGranted();
  void setVisible(bool visible);
  void present(const Display& display);
  void presentPastSdl(const Display& display, PixelSize size);
  template <typename Send>
  void paint(const Display& display, SDL_Surface& surface, bool whole, Send send);
  bool followPalette(const Display& display, const SDL_PixelFormat& format);
  void remember(const Display& display, PixelSize size);

  WindowHandle window_;
  PixelShape shape_;
  bool fullscreenAtFirstShow_;
  // Once a request for full screen was seen to change nothing, none is made again.
  bool fullscreenRefused_ = false;
  bool visible_ = false;
  bool repaintWanted_ = false;
  ColourTable colours_{};
  Uint32 coloursFormat_ = SDL_PIXELFORMAT_UNKNOWN;
  std::optional<std::uint64_t> shownPaletteRevision_;
  std::optional<std::uint64_t> shownPixelRevision_;
  // What the window shows, to find what changed since.
  std::array<std::uint8_t, kScreenPixels> shownPixels_{};
  PixelSize paintedSize_;
  // The pixels of the part of a window too large for SDL's that shows the screen.
  SurfaceHandle pastSdl_;
  Clock::duration refreshInterval_{};
  std::optional<Clock::time_point> lastPresent_;
};

}  // namespace qzgfx::sdl

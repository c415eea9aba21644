#include "platform/sdl/private/sdl_screen.h"

#include <string>
#include <string_view>

#include "platform/sdl/private/scaled_screen.h"
#include "platform/sdl/private/window_icon.h"
#include "platform/sdl/private/window_system.h"
#include "platform/sdl/sdl_platform.h"

namespace qzgfx::sdl {
namespace {

constexpr int kDefaultScale = 3;
constexpr int kDefaultRefreshHz = 60;

[[noreturn]] void fail(const char* what) { throw WindowUnavailable(std::string(what) + ": " + SDL_GetError()); }

// Without a display SDL falls back to its offscreen driver, whose windows
// nobody sees; the viewer would then wait for keys that can never come.
void refuseInvisibleWindows() {
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (driver == "offscreen" && SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr)
    throw WindowUnavailable("no display; SDL found only its offscreen video driver");
}

WindowHandle openHiddenWindow() {
  refuseInvisibleWindows();
  WindowHandle window(SDL_CreateWindow("QZGFX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       kDefaultScale * kScreenWidth, kDefaultScale * kScreenHeight,
                                       SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window) fail("no window");
  SDL_SetWindowMinimumSize(window.get(), kScreenWidth, kScreenHeight);
  setWindowIcon(window.get());
  return window;
}

// The window's own pixels, which SDL sends to the window system a rectangle
// at a time.
void checkSurface(SDL_Window* window) {
  const SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) fail("no window surface");
  if (!canPaint(*surface))
    throw WindowUnavailable("window pixels of " + std::to_string(surface->format->BitsPerPixel) +
                            " bits; only 16 or 32 can be shown");
}

}  // namespace

SdlScreen::SdlScreen() : window_(openHiddenWindow()) {
  checkSurface(window_.get());
  readRefreshRate();
}

void SdlScreen::readRefreshRate() {
  SDL_DisplayMode mode{};
  const int index = SDL_GetWindowDisplayIndex(window_.get());
  const bool known = index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0;
  const int hz = known ? mode.refresh_rate : kDefaultRefreshHz;
  refreshInterval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
}

void SdlScreen::toggleFullscreen() {
  if ((SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    SDL_SetWindowFullscreen(window_.get(), 0);
  } else {
    enterFullscreen();
  }
  repaint();
}

// SDL gives the window manager a moment to carry the request out and then
// takes it as done, window size and all. Where nobody carries it out (an X
// server without a window manager) the window keeps its size, and SDL would
// make the window's pixels for a window the size of the screen that is not
// there; so the window stays a window, and SDL is told the size it really
// has (which it takes only outside full screen).
void SdlScreen::enterFullscreen() {
  const std::optional<PixelSize> before = windowSystemSize(window_.get());
  SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
  const std::optional<PixelSize> after = windowSystemSize(window_.get());
  PixelSize believed;
  SDL_GetWindowSize(window_.get(), &believed.width, &believed.height);
  if (!before || after != before || believed == *before) return;
  SDL_SetWindowFullscreen(window_.get(), 0);
  SDL_SetWindowSize(window_.get(), before->width, before->height);
}

void SdlScreen::follow(const Display& display) {
  setVisible(display.mode() == ScreenMode::Graphics);
  if (!visible_) return;
  const bool changed = repaintWanted_ || shownPixelRevision_ != display.pixelRevision() ||
                       shownPaletteRevision_ != display.paletteRevision();
  if (!changed) return;
  const Clock::time_point now = Clock::now();
  if (lastPresent_ && now - *lastPresent_ < refreshInterval_) return;
  lastPresent_ = now;
  present(display);
}

void SdlScreen::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (visible) {
    SDL_ShowWindow(window_.get());
    // The viewer is driven by the keyboard alone, so its window wants the focus.
    SDL_RaiseWindow(window_.get());
    repaint();
  } else {
    SDL_HideWindow(window_.get());
  }
}

// The surface is fetched each time, since SDL makes it anew whenever the
// window's size changes. A new size, a new palette or a window that lost
// its picture gets everything painted again, black borders and all;
// otherwise only the rectangle that changed since the last present is sent.
void SdlScreen::present(const Display& display) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (surface == nullptr || !canPaint(*surface)) return;
  const PixelSize size{surface->w, surface->h};
  const bool whole = followPalette(display, *surface->format) || repaintWanted_ || size != paintedSize_;
  const ScreenPlacement placement = placementIn(size.width, size.height);
  if (whole) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (placement.scale > 0) paintScaled(display.pixels(), kWholeScreen, colours_, placement, *surface);
    SDL_UpdateWindowSurface(window_.get());
  } else if (const auto part = changedRect(shownPixels_, display.pixels()); part && placement.scale > 0) {
    paintScaled(display.pixels(), *part, colours_, placement, *surface);
    const SDL_Rect rect = windowRect(*part, placement);
    SDL_UpdateWindowSurfaceRects(window_.get(), &rect, 1);
  }
  repaintWanted_ = false;
  paintedSize_ = size;
  shownPixels_ = display.pixels();
  shownPixelRevision_ = display.pixelRevision();
}

// The table is made again only for a new palette, or for window pixels of
// another format; true when it was.
bool SdlScreen::followPalette(const Display& display, const SDL_PixelFormat& format) {
  if (shownPaletteRevision_ == display.paletteRevision() && coloursFormat_ == format.format) return false;
  colours_ = colourTable(display.palette(), format);
  coloursFormat_ = format.format;
  shownPaletteRevision_ = display.paletteRevision();
  return true;
}

}  // namespace qzgfx::sdl

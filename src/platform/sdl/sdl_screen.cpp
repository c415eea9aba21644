#include "platform/sdl/private/sdl_screen.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/sdl/private/scaled_screen.h"
#include "platform/sdl/private/window_icon.h"
#include "platform/sdl/private/window_system.h"
#include "platform/sdl/sdl_platform.h"

namespace qzgfx::sdl {
namespace {

constexpr int kDefaultRefreshHz = 60;
// The window's first size where the desktop's size cannot be told.
constexpr PixelSize kUnknownDesktop{3 * kScreenWidth, 3 * kScreenHeight};

[[noreturn]] void fail(const char* what) { throw WindowUnavailable(std::string(what) + ": " + SDL_GetError()); }

// Without a display SDL falls back to its offscreen driver, whose windows
// nobody sees; the viewer would then wait for keys that can never come.
void refuseInvisibleWindows() {
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (driver == "offscreen" && SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr)
    throw WindowUnavailable("no display; SDL found only its offscreen video driver");
}

// At the first size, centred in the desktop's usable area (where panels and
// docks leave room), its top-left corner on it. Whether a window manager
// will frame it can be asked only once the window is there, so it is made
// for a frame and made larger where there will be none (a bare X server).
WindowHandle openHiddenWindow(const WindowOptions& options) {
  refuseInvisibleWindows();
  SDL_Rect usable{};
  const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
  const PixelSize area = known ? PixelSize{usable.w, usable.h} : kUnknownDesktop;
  const PixelSize framed = firstWindowSize(options, area, kUsualFrame);
  WindowHandle window(SDL_CreateWindow("QZGFX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, framed.width,
                                       framed.height,
                                       SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window) fail("no window");
  SDL_SetWindowMinimumSize(window.get(), kScreenWidth, kScreenHeight);
  setWindowIcon(window.get());
  const PixelSize size = windowManagerRuns(window.get()) == false ? firstWindowSize(options, area, {}) : framed;
  if (size != framed) SDL_SetWindowSize(window.get(), size.width, size.height);
  if (known)
    SDL_SetWindowPosition(window.get(), usable.x + std::max(0, (usable.w - size.width) / 2),
                          usable.y + std::max(0, (usable.h - size.height) / 2));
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

PixelSize sizeOf(SDL_Window* window) {
  PixelSize size;
  SDL_GetWindowSize(window, &size.width, &size.height);
  return size;
}

PixelSize monitorOf(SDL_Window* window) {
  SDL_Rect bounds{};
  const int index = SDL_GetWindowDisplayIndex(window);
  if (index < 0 || SDL_GetDisplayBounds(index, &bounds) != 0) return kUnknownDesktop;
  return {bounds.w, bounds.h};
}

void blacken(SDL_Surface& surface) { SDL_FillRect(&surface, nullptr, SDL_MapRGB(surface.format, 0, 0, 0)); }

}  // namespace

SdlScreen::SdlScreen(const WindowOptions& options)
    : window_(openHiddenWindow(options)), shape_(pixelShapeOf(options)), fullscreenAtFirstShow_(options.fullscreen) {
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

SdlScreen::Clock::time_point SdlScreen::nextRefresh() const {
  return lastPresent_ ? *lastPresent_ + refreshInterval_ : Clock::now();
}

bool SdlScreen::behind(const Display& display) const {
  return visible_ && (repaintWanted_ || shownPixelRevision_ != display.pixelRevision() ||
                      shownPaletteRevision_ != display.paletteRevision());
}

void SdlScreen::toggleFullscreen() {
  if ((SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    SDL_SetWindowFullscreen(window_.get(), 0);
  } else if (fullscreenMayBeGranted()) {
    enterFullscreen();
  }
  repaint();
}

// Only where somebody may carry the request out: otherwise each request
// would hold up the keys behind it while SDL waits for an answer.
bool SdlScreen::fullscreenMayBeGranted() {
  return !fullscreenRefused_ && windowManagerTakesFullscreen(window_.get()).value_or(true);
}

// SDL gives the window manager a moment to carry the request out and then
// takes it as done, window size and all. Where nobody carried it out the
// window keeps its size, and SDL would make the window's pixels for a window
// the size of the screen that is not there; so the window stays a window,
// SDL is told the size it really has (which it takes only outside full
// screen), and no request is made again.
void SdlScreen::enterFullscreen() {
  const std::optional<PixelSize> before = windowSystemSize(window_.get());
  SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
  const std::optional<PixelSize> after = windowSystemSize(window_.get());
  const PixelSize believed = sizeOf(window_.get());
  if (!before || after != before || believed == *before) return;
  fullscreenRefused_ = true;
  SDL_SetWindowFullscreen(window_.get(), 0);
  SDL_SetWindowSize(window_.get(), before->width, before->height);
}

void SdlScreen::follow(const Display& display) {
  setVisible(display.mode() == ScreenMode::Graphics);
  if (!behind(display)) return;
  const Clock::time_point now = Clock::now();
  if (lastPresent_ && now - *lastPresent_ < refreshInterval_) return;
  lastPresent_ = now;
  present(display);
}

void SdlScreen::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (visible) {
    // Asked for before the window first shows, so that it opens full screen.
    if (fullscreenAtFirstShow_ && fullscreenMayBeGranted())
      SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    fullscreenAtFirstShow_ = false;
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
// SDL is never asked for the pixels of a window too large for them.
void SdlScreen::present(const Display& display) {
  const PixelSize size = sizeOf(window_.get());
  if (!surfaceFits(size)) {
    presentPastSdl(display, size);
    return;
  }
  pastSdl_.reset();
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (surface == nullptr || !canPaint(*surface)) return;
  const bool whole = followPalette(display, *surface->format) || repaintWanted_ || size != paintedSize_;
  paint(display, *surface, whole, [this](const std::optional<SDL_Rect>& rect) {
    if (rect) {
      SDL_UpdateWindowSurfaceRects(window_.get(), &*rect, 1);
    } else {
      SDL_UpdateWindowSurface(window_.get());
    }
  });
  remember(display, size);
}

// A window too large for SDL's pixels is painted past SDL: black, with the
// screen in the part at its top-left corner, from pixels of that part's size.
void SdlScreen::presentPastSdl(const Display& display, PixelSize size) {
  const PixelSize part = shownPartOfOversizedWindow(size, monitorOf(window_.get()));
  const Uint32 format = SDL_GetWindowPixelFormat(window_.get());
  const bool fresh =
      !pastSdl_ || pastSdl_->w != part.width || pastSdl_->h != part.height || pastSdl_->format->format != format;
  if (fresh) {
    pastSdl_.reset(SDL_CreateRGBSurfaceWithFormat(0, part.width, part.height, 0, format));
    if (!pastSdl_ || !canPaint(*pastSdl_)) {
      pastSdl_.reset();
      return;
    }
  }
  const bool whole = followPalette(display, *pastSdl_->format) || fresh || repaintWanted_ || size != paintedSize_;
  paint(display, *pastSdl_, whole, [&](const std::optional<SDL_Rect>& rect) {
    paintPastSdl(window_.get(), *pastSdl_, rect.value_or(SDL_Rect{0, 0, part.width, part.height}), !rect);
  });
  remember(display, size);
}

// The screen into the pixels of the window's picture: all of it on black
// borders, or only what changed since the last present. send then passes
// on the rectangle painted, or nothing for the whole.
template <typename Send>
void SdlScreen::paint(const Display& display, SDL_Surface& surface, bool whole, Send send) {
  const ScreenPlacement placement = placementIn({surface.w, surface.h}, shape_);
  const bool fits = placement.scales.across > 0;
  if (whole) {
    blacken(surface);
    if (fits) paintScaled(display.pixels(), kWholeScreen, colours_, placement, surface);
    send(std::nullopt);
  } else if (const auto part = changedRect(shownPixels_, display.pixels()); part && fits) {
    paintScaled(display.pixels(), *part, colours_, placement, surface);
    send(windowRect(*part, placement));
  }
}

void SdlScreen::remember(const Display& display, PixelSize size) {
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

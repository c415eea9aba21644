#include "platform/sdl/private/sdl_screen.h"

#include <string>
#include <string_view>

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
  return window;
}

// Vsync keeps presents from tearing; drivers without it (the dummy one) still
// get a window, paced by the clock alone.
RendererHandle makeRenderer(SDL_Window* window) {
  if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC))
    return RendererHandle(renderer);
  return RendererHandle(SDL_CreateRenderer(window, -1, 0));
}

}  // namespace

SdlScreen::SdlScreen() : window_(openHiddenWindow()), renderer_(makeRenderer(window_.get())) {
  if (!renderer_) fail("no renderer");
  // Whole scales only, so that every screen pixel becomes the same square;
  // what is left of the window stays black around it.
  if (SDL_RenderSetLogicalSize(renderer_.get(), kScreenWidth, kScreenHeight) != 0 ||
      SDL_RenderSetIntegerScale(renderer_.get(), SDL_TRUE) != 0)
    fail("no scaling");
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                   kScreenHeight));
  if (!texture_) fail("no texture");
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
// scale the picture for a window the size of the screen that is not there;
// so the window stays a window, and SDL is told the size it really has (which
// it takes only outside full screen).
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

void SdlScreen::present(const Display& display) {
  if (shownPixelRevision_ != display.pixelRevision() || shownPaletteRevision_ != display.paletteRevision()) {
    uploadPixels(display);
  }
  repaintWanted_ = false;
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer_.get());
  SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
  SDL_RenderPresent(renderer_.get());
}

void SdlScreen::uploadPixels(const Display& display) {
  if (shownPaletteRevision_ != display.paletteRevision()) {
    colours_ = colourTable(display.palette());
    shownPaletteRevision_ = display.paletteRevision();
  }
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_.get(), nullptr, &texels, &pitch) != 0) return;
  const auto& pixels = display.pixels();
  for (int y = 0; y < kScreenHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) + y * pitch);
    for (int x = 0; x < kScreenWidth; ++x) row[x] = colours_[pixels[y * kScreenWidth + x]];
  }
  SDL_UnlockTexture(texture_.get());
  shownPixelRevision_ = display.pixelRevision();
}

}  // namespace qzgfx::sdl

#include "platform/sdl/private/window_icon.h"

#include <memory>
#include <vector>

namespace qzgfx::sdl {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

}  // namespace

// A window without its icon works all the same, so a failure is let pass.
void setWindowIcon(SDL_Window* window) {
  // SDL takes pixels it may write to; the icon's own stay constant.
  std::vector<std::uint8_t> pixels(kWindowIconPixels.begin(), kWindowIconPixels.end());
  const std::unique_ptr<SDL_Surface, SurfaceDeleter> icon(SDL_CreateRGBSurfaceWithFormatFrom(
      pixels.data(), kWindowIconSide, kWindowIconSide, 32, 4 * kWindowIconSide, SDL_PIXELFORMAT_RGBA32));
  if (icon) SDL_SetWindowIcon(window, icon.get());
}

}  // namespace qzgfx::sdl

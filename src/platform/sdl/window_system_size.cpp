/*
 * Asks the X server for a window's size; the result is empty under another window system or when a
 * query fails.
 */
#include "platform/sdl/private/window_system_size.h"

#include <SDL_syswm.h>

namespace qzgfx::sdl {

std::optional<PixelSize> windowSystemSize(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version during the call, so it is set first.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return std::nullopt;
  return PixelSize{attributes.width, attributes.height};
}

}  // namespace qzgfx::sdl

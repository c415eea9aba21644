#include <SDL_syswm.h>
#include <X11/Xproto.h>

#include "platform/sdl/private/window_system.h"

namespace qzgfx::sdl {
namespace {

XErrorHandler xlibHandler = nullptr;

// SDL wakes its own wait for events by sending its window an event over a
// second connection to the X server, which can reach the server after the
// window was destroyed over the first, as the program ends. Xlib's own
// handler would then end the program with an error. An event for a window
// that is gone was meant for nobody; every other error goes on as before.
int handleXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return xlibHandler != nullptr ? xlibHandler(display, error) : 0;
}

}  // namespace

std::optional<PixelSize> windowSystemSize(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return std::nullopt;
  return PixelSize{attributes.width, attributes.height};
}

void forgiveEventsToClosedWindows() {
  if (xlibHandler == nullptr) xlibHandler = XSetErrorHandler(handleXError);
}

}  // namespace qzgfx::sdl

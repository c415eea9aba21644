#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

#include "platform/sdl/private/window_system.h"

namespace qzgfx::sdl {
namespace {

XErrorHandler xlibHandler = nullptr;

// SDL wakes its own wait for events by sending its window an event over a
// second connection to the X server, which can reach the server after the
// window was destroyed over the first, as the program ends. Xlib's own
// handler would then end the program with an error. An event for a window
// that is gone was meant for nobody; every other error goes on as before.
int handleXError(::Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return xlibHandler != nullptr ? xlibHandler(display, error) : 0;
}

struct XWindow {
  ::Display* display = nullptr;
  Window window = 0;
};

std::optional<XWindow> xWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  return XWindow{info.info.x11.display, info.info.x11.window};
}

struct XFreer {
  void operator()(void* data) const { XFree(data); }
};

// The atoms a property of the root window lists; none when it is not there.
std::unique_ptr<Atom[], XFreer> rootAtoms(::Display* display, const char* name, Atom type, unsigned long& count) {
  Atom actualType = None;
  int format = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  count = 0;
  const Atom property = XInternAtom(display, name, False);
  if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 4096, False, type, &actualType, &format,
                         &count, &left, &data) != Success ||
      actualType != type || format != 32) {
    if (data != nullptr) XFree(data);
    count = 0;
    return nullptr;
  }
  return std::unique_ptr<Atom[], XFreer>(reinterpret_cast<Atom*>(data));
}

struct ImageDataKeeper {
  // The pixels belong to the surface, not to the image.
  void operator()(XImage* image) const {
    image->data = nullptr;
    XDestroyImage(image);
  }
};

}  // namespace

std::optional<PixelSize> windowSystemSize(SDL_Window* window) {
  const auto x = xWindowOf(window);
  if (!x) return std::nullopt;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x->display, x->window, &attributes) == 0) return std::nullopt;
  return PixelSize{attributes.width, attributes.height};
}

// A window manager names its check window on the root window and lists
// there what it supports.
std::optional<bool> windowManagerRuns(SDL_Window* window) {
  const auto x = xWindowOf(window);
  if (!x) return std::nullopt;
  unsigned long checks = 0;
  return rootAtoms(x->display, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, checks) && checks > 0;
}

std::optional<bool> windowManagerTakesFullscreen(SDL_Window* window) {
  const auto x = xWindowOf(window);
  if (!x) return std::nullopt;
  if (windowManagerRuns(window) != true) return false;
  unsigned long count = 0;
  const auto supported = rootAtoms(x->display, "_NET_SUPPORTED", XA_ATOM, count);
  const Atom fullscreen = XInternAtom(x->display, "_NET_WM_STATE_FULLSCREEN", False);
  return supported && std::find(supported.get(), supported.get() + count, fullscreen) != supported.get() + count;
}

bool paintPastSdl(SDL_Window* window, const SDL_Surface& pixels, const SDL_Rect& rect, bool blackenWindow) {
  const auto x = xWindowOf(window);
  if (!x) return false;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x->display, x->window, &attributes) == 0) return false;
  if (blackenWindow) {
    // The X server itself fills the window, without pixels of ours.
    XSetWindowBackground(x->display, x->window, BlackPixel(x->display, DefaultScreen(x->display)));
    XClearWindow(x->display, x->window);
  }
  const std::unique_ptr<XImage, ImageDataKeeper> image(
      XCreateImage(x->display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                   static_cast<char*>(pixels.pixels), static_cast<unsigned>(pixels.w), static_cast<unsigned>(pixels.h),
                   32, pixels.pitch));
  if (!image) return false;
  image->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
  const GC context = XCreateGC(x->display, x->window, 0, nullptr);
  XPutImage(x->display, x->window, context, image.get(), rect.x, rect.y, rect.x, rect.y, static_cast<unsigned>(rect.w),
            static_cast<unsigned>(rect.h));
  XFreeGC(x->display, context);
  XFlush(x->display);
  return true;
}

void forgiveEventsToClosedWindows() {
  if (xlibHandler == nullptr) xlibHandler = XSetErrorHandler(handleXError);
}

}  // namespace qzgfx::sdl

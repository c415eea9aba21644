#pragma once

#include <SDL.h>

#include <memory>

namespace qzgfx::sdl {

// The owner of the screen's window, so that it is destroyed once, by the
// member's own destruction.
struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

using WindowHandle = std::unique_ptr<SDL_Window, WindowDeleter>;

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

using SurfaceHandle = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct SemaphoreDeleter {
  void operator()(SDL_sem* semaphore) const { SDL_DestroySemaphore(semaphore); }
};

using SemaphoreHandle = std::unique_ptr<SDL_sem, SemaphoreDeleter>;

}  // namespace qzgfx::sdl

#pragma once

#include <SDL.h>

#include <optional>

namespace qzgfx::sdl {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The window's size as the window system itself has it, where SDL tells how
// to ask (an X server); nothing elsewhere, where SDL's own idea is all there is.
std::optional<PixelSize> windowSystemSize(SDL_Window* window);

}  // namespace qzgfx::sdl

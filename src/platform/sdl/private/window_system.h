#pragma once

#include <SDL.h>

#include <optional>

namespace qzgfx::sdl {

// Where the window system beneath SDL (an X server) is dealt with directly,
// because SDL's own way goes wrong there.

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The window's size as the window system itself has it, where SDL tells how
// to ask (an X server); nothing elsewhere, where SDL's own idea is all there is.
std::optional<PixelSize> windowSystemSize(SDL_Window* window);

// To be called before SDL starts its video, which keeps the X error handler
// it finds and puts it back at the end: from then on, an event sent to a
// window that is gone no longer ends the program.
void forgiveEventsToClosedWindows();

}  // namespace qzgfx::sdl

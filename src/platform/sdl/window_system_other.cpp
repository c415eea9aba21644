#include "platform/sdl/private/window_system.h"

namespace qzgfx::sdl {

// Built without the X11 headers: SDL's own idea of the window is all there is.

std::optional<PixelSize> windowSystemSize(SDL_Window*) { return std::nullopt; }

std::optional<bool> windowManagerRuns(SDL_Window*) { return std::nullopt; }

std::optional<bool> windowManagerTakesFullscreen(SDL_Window*) { return std::nullopt; }

bool paintPastSdl(SDL_Window*, const SDL_Surface&, const SDL_Rect&, bool) { return false; }

void forgiveEventsToClosedWindows() {}

}  // namespace qzgfx::sdl

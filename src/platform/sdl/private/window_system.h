#pragma once

#include <SDL.h>

#include <optional>

#include "platform/sdl/private/window_layout.h"

namespace qzgfx::sdl {

// Where the window system beneath SDL (an X server) is dealt with directly,
// because SDL's own way goes wrong there.

// The window's size as the window system itself has it, where SDL tells how
// to ask (an X server); nothing elsewhere, where SDL's own idea is all there is.
std::optional<PixelSize> windowSystemSize(SDL_Window* window);

// Whether a window manager runs, which frames the window; nothing where that
// cannot be asked.
std::optional<bool> windowManagerRuns(SDL_Window* window);

// Whether a window manager runs that carries out a request for full screen,
// as it says on the X server's root window; nothing where that cannot be
// asked. Asking costs no wait, where SDL's request waits a good part of a
// second for an answer that never comes when nobody is there to give it.
std::optional<bool> windowManagerTakesFullscreen(SDL_Window* window);

// Paints a window too large for SDL to make its pixels: all of it black, or
// only the rectangle given, from a surface of ours whose top-left pixel is the
// window's, in the format SDL gives the window. False where the window system
// cannot be reached past SDL.
bool paintPastSdl(SDL_Window* window, const SDL_Surface& pixels, const SDL_Rect& rect, bool blackenWindow);

// To be called before SDL starts its video, which keeps the X error handler
// it finds and puts it back at the end: from then on, an event sent to a
// window that is gone no longer ends the program.
void forgiveEventsToClosedWindows();

}  // namespace qzgfx::sdl

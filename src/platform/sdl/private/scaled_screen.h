#pragma once

#include <SDL.h>

#include "platform/changed_rect.h"
#include "platform/sdl/private/colour_table.h"
#include "platform/sdl/private/window_layout.h"

namespace qzgfx::sdl {

// Where the screen lies among a window's pixels: at the largest whole scales
// that fit, so that every screen pixel is the same rectangle, and centred.
// Scales of 0 when the window cannot hold the screen once.
struct ScreenPlacement {
  Scales scales;
  int left = 0;
  int top = 0;
};

ScreenPlacement placementIn(PixelSize window, PixelShape shape);

// The window's pixels that show the part of the screen.
SDL_Rect windowRect(ScreenRect part, ScreenPlacement placement);

// Whether the surface has the 16 or 32 bits a pixel that can be painted, as
// every desktop of today gives a window.
bool canPaint(const SDL_Surface& surface);

// Paints the part of the screen into a surface that can be painted, each
// screen pixel a rectangle in its colour from the table.
void paintScaled(ScreenPixels screen, ScreenRect part, const ColourTable& colours, ScreenPlacement placement,
                 SDL_Surface& surface);

}  // namespace qzgfx::sdl

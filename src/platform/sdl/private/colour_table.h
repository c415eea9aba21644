#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "platform/display.h"

namespace qzgfx::sdl {

// The colour of each palette index as a pixel of the window's format.
using ColourTable = std::array<std::uint32_t, kPaletteEntries>;

// The palette's colours as pixels of the format, each 6-bit component
// widened to 8 bits, 0 to 0 and 63 to 255.
ColourTable colourTable(const Palette& palette, const SDL_PixelFormat& format);

}  // namespace qzgfx::sdl

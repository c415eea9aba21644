#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

namespace qzgfx::sdl {

inline constexpr int kWindowIconSide = 64;
inline constexpr int kWindowIconBytes = 4 * kWindowIconSide * kWindowIconSide;

// The program's icon in 8-bit RGBA, row by row from the top: drawn at build
// time from the demo's art, as are the icons that the package installs.
extern const std::array<std::uint8_t, kWindowIconBytes> kWindowIconPixels;

// Gives the window the program's icon for task bars and window switchers.
void setWindowIcon(SDL_Window* window);

}  // namespace qzgfx::sdl

#pragma once

#include <algorithm>

#include "platform/display.h"

namespace qzgfx::demo {

// The demo palette: the 16 PC colours, fourteen ramps of 16 shades (darkest
// first) from colour 16 on, a 15-shade dusk sky from 240, and a dark blue
// night at 255 that the view starts on.
enum class Ramp { Grey = 1, Red, Flame, Gold, Green, Leaf, Teal, Blue, Violet, Wood, Skin, Stone, Sand, Rose, Dusk };

inline constexpr int kRampShades = 16;
inline constexpr int kDuskShades = 15;
inline constexpr int kBlack = 0;
inline constexpr int kWhite = 15;
inline constexpr int kNight = 255;

constexpr int shadesOf(Ramp ramp) { return ramp == Ramp::Dusk ? kDuskShades : kRampShades; }

// A shade of a ramp; levels beyond either end give the end shade.
constexpr int shade(Ramp ramp, int level) {
  return static_cast<int>(ramp) * kRampShades + std::clamp(level, 0, shadesOf(ramp) - 1);
}

Palette demoPalette();

}  // namespace qzgfx::demo

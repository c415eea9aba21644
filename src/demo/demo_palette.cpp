/*
 * Fills the demo palette from a small set of key colours. The 16 fixed colours go in first, then
 * the ramps, interpolated through three keys, and finally the single night colour. The functions
 * shade and shadesOf decide which entry a ramp level occupies, so the drawing code and this table
 * agree as long as both go through them. Colours stay fractional until put rounds them into bytes.
 */
#include "demo/demo_palette.h"

#include <array>
#include <cmath>

namespace qzgfx::demo {
namespace {

// Components run from 0 to 63, not to 255, and are doubles so that mixing loses nothing before the
// final rounding.
struct Rgb {
  double red;
  double green;
  double blue;
};

// Each ramp runs from its dark key through its middle key to its light key.
struct RampKeys {
  Ramp ramp;
  Rgb dark;
  Rgb middle;
  Rgb light;
};

// The position in this list is the palette entry, so black must stay first and white last to match
// kBlack and kWhite.
constexpr std::array<Rgb, 16> kPcColours = {{{0, 0, 0},
                                             {0, 0, 42},
                                             {0, 42, 0},
                                             {0, 42, 42},
                                             {42, 0, 0},
                                             {42, 0, 42},
                                             {42, 21, 0},
                                             {42, 42, 42},
                                             {21, 21, 21},
                                             {21, 21, 63},
                                             {21, 63, 21},
                                             {21, 63, 63},
                                             {63, 21, 21},
                                             {63, 21, 63},
                                             {63, 63, 21},
                                             {63, 63, 63}}};

// Row order is free because the enum value picks the entries. A ramp left out would stay black,
// since the palette starts zeroed.
constexpr std::array kRamps = {
    RampKeys{Ramp::Grey, {2, 2, 3}, {30, 30, 32}, {63, 63, 63}},
    RampKeys{Ramp::Red, {10, 0, 1}, {46, 6, 6}, {63, 42, 36}},
    RampKeys{Ramp::Flame, {18, 3, 0}, {60, 28, 2}, {63, 61, 40}},
    RampKeys{Ramp::Gold, {14, 8, 0}, {50, 38, 6}, {63, 62, 42}},
    RampKeys{Ramp::Green, {2, 10, 2}, {16, 40, 10}, {46, 63, 30}},
    RampKeys{Ramp::Leaf, {1, 7, 4}, {10, 30, 14}, {38, 54, 24}},
    RampKeys{Ramp::Teal, {0, 8, 12}, {6, 34, 40}, {42, 63, 60}},
    RampKeys{Ramp::Blue, {2, 3, 16}, {12, 22, 52}, {46, 54, 63}},
    RampKeys{Ramp::Violet, {8, 2, 14}, {32, 14, 46}, {58, 46, 63}},
    RampKeys{Ramp::Wood, {10, 5, 2}, {34, 20, 9}, {58, 44, 28}},
    RampKeys{Ramp::Skin, {18, 9, 5}, {50, 32, 22}, {63, 54, 46}},
    RampKeys{Ramp::Stone, {6, 7, 9}, {28, 30, 34}, {56, 58, 60}},
    RampKeys{Ramp::Sand, {20, 14, 6}, {48, 40, 24}, {63, 60, 48}},
    RampKeys{Ramp::Rose, {14, 2, 8}, {50, 16, 34}, {63, 48, 56}},
    RampKeys{Ramp::Dusk, {4, 5, 18}, {30, 14, 34}, {63, 42, 20}},
};

constexpr Rgb kNightColour = {3, 3, 8};

Rgb mix(const Rgb& from, const Rgb& to, double t) {
  return {from.red + (to.red - from.red) * t, from.green + (to.green - from.green) * t,
          from.blue + (to.blue - from.blue) * t};
}

void put(Palette& palette, int entry, const Rgb& colour) {
  palette[3 * entry] = static_cast<std::uint8_t>(std::lround(colour.red));
  palette[3 * entry + 1] = static_cast<std::uint8_t>(std::lround(colour.green));
  palette[3 * entry + 2] = static_cast<std::uint8_t>(std::lround(colour.blue));
}

}  // namespace

Palette demoPalette() {
  Palette palette{};
  for (int entry = 0; entry < static_cast<int>(kPcColours.size()); ++entry) put(palette, entry, kPcColours[entry]);
  for (const RampKeys& keys : kRamps) {
    const int shades = shadesOf(keys.ramp);
    for (int level = 0; level < shades; ++level) {
      // Dividing by shades - 1 makes the last level land exactly on the light key.
      const double t = static_cast<double>(level) / (shades - 1);
      // Red at level 5 has t = 1/3 and so lies two thirds of the way from dark to middle: 34, 4, 4
      // after rounding, stored in entry 37. Dusk has 15 shades, so its level 7 hits the middle key
      // exactly.
      const Rgb colour = t < 0.5 ? mix(keys.dark, keys.middle, 2 * t) : mix(keys.middle, keys.light, 2 * t - 1);
      put(palette, shade(keys.ramp, level), colour);
    }
  }
  // Entry 255 is free because the dusk ramp ends at 254; a sixteenth dusk shade would collide with
  // it.
  put(palette, kNight, kNightColour);
  return palette;
}

}  // namespace qzgfx::demo

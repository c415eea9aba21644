#pragma once

#include <array>
#include <cstdint>

namespace qzgfx {

// One 8x8 glyph: a byte per pixel row, top row first, the leftmost pixel in
// the highest bit.
using Glyph = std::array<std::uint8_t, 8>;

struct GlyphSet {
  std::array<Glyph, 256> glyphs;
  // False where the console font has no glyph for a code's character; such a
  // code is drawn with the font's replacement glyph and shows no glyph of its own.
  std::array<bool, 256> fromFont;
};

// Codes that the PC console treats as controls: they are never drawn.
constexpr bool isControlCode(int code) { return code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31); }

// Generated at build time from the system's console font.
extern const GlyphSet kGlyphSet;

}  // namespace qzgfx

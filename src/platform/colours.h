#pragma once

namespace qzgfx {

// The palette indices the viewer draws its own things in, the colours of
// the PC's standard palette that the game's palette keeps.
// Outlines, lines and most text.
inline constexpr int kForeground = 15;
// What must stand out: the tag indicator, the help panel's titles, a failure.
inline constexpr int kEmphasis = 12;
// The outline of the save area.
inline constexpr int kSaveAreaOutline = 23;
// The bodies of panels, and every cell's pixels around its glyph.
inline constexpr int kBlack = 0;

}  // namespace qzgfx

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/changed_rect.h"
#include "platform/display.h"

namespace qzgfx::web {

// The screen as a canvas takes it: four bytes a pixel (red, green, blue and
// an opaque alpha) in the palette's 8-bit colours, row after row.
class RgbaScreen {
 public:
  RgbaScreen();

  // Brings the pixels up to date with the display and gives the rectangle
  // that changed, which is all the canvas needs again (the whole screen the
  // first time and after a new palette); nothing when neither its pixels
  // nor its palette changed since the last call.
  std::optional<ScreenRect> follow(const Display& display);
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  void colourRows(const Display& display, const ScreenRect& part);

  std::vector<std::uint8_t> bytes_;
  std::array<std::array<std::uint8_t, 4>, kPaletteEntries> colours_{};
  // The palette indices of the pixels as bytes_ shows them.
  std::array<std::uint8_t, kScreenPixels> shown_{};
  std::optional<std::uint64_t> pixelRevision_;
  std::optional<std::uint64_t> paletteRevision_;
};

}  // namespace qzgfx::web

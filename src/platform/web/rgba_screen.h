#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/display.h"

namespace qzgfx::web {

// The screen as a canvas takes it: four bytes a pixel (red, green, blue and
// an opaque alpha) in the palette's 8-bit colours, row after row.
class RgbaScreen {
 public:
  RgbaScreen();

  // Brings the pixels up to date with the display; false when neither its
  // pixels nor its palette changed since the last call.
  bool follow(const Display& display);
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::array<std::array<std::uint8_t, 4>, kPaletteEntries> colours_{};
  std::optional<std::uint64_t> pixelRevision_;
  std::optional<std::uint64_t> paletteRevision_;
};

}  // namespace qzgfx::web

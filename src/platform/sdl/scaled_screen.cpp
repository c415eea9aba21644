/*
 * Enlarges the screen's colour indices by whole factors into an SDL surface. placementIn picks the
 * factors and centres the picture, windowRect turns a screen rectangle into window pixels with
 * them, and paintScaled writes that rectangle through the colour table. Nothing here clips, so the
 * placement has to be worked out from the surface's own size.
 */
#include "platform/sdl/private/scaled_screen.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qzgfx::sdl {
namespace {

template <typename Texel>
void paintRows(ScreenPixels screen, ScreenRect part, const ColourTable& colours, ScreenPlacement placement,
               SDL_Surface& surface) {
  const SDL_Rect target = windowRect(part, placement);
  const auto rowBytes = static_cast<std::size_t>(target.w) * sizeof(Texel);
  // The pitch is in bytes and may include padding, so rows are stepped by it and not by the width
  // in texels.
  auto* windowRow = static_cast<std::uint8_t*>(surface.pixels) + target.y * surface.pitch + target.x * sizeof(Texel);
  for (int y = part.top; y < part.top + part.height; ++y) {
    auto* texel = reinterpret_cast<Texel*>(windowRow);
    const std::uint8_t* pixel = screen.data() + y * kScreenWidth + part.left;
    for (int x = 0; x < part.width; ++x)
      texel = std::fill_n(texel, placement.scales.across, static_cast<Texel>(colours[pixel[x]]));
    // The other window rows of this screen row are copies of the first.
    for (int copy = 1; copy < placement.scales.down; ++copy)
      std::memcpy(windowRow + copy * surface.pitch, windowRow, rowBytes);
    windowRow += placement.scales.down * surface.pitch;
  }
}

}  // namespace

ScreenPlacement placementIn(PixelSize window, PixelShape shape) {
  const Scales scales = largestScales(window, shape);
  return {scales, (window.width - scales.across * kScreenWidth) / 2, (window.height - scales.down * kScreenHeight) / 2};
}

// With scales.across 3 and placement.left 20, a part at left 10 and 5 wide starts at 20 + 10 * 3 =
// 50 and is 15 wide.
SDL_Rect windowRect(ScreenRect part, ScreenPlacement placement) {
  const Scales scales = placement.scales;
  return {placement.left + part.left * scales.across, placement.top + part.top * scales.down,
          part.width * scales.across, part.height * scales.down};
}

bool canPaint(const SDL_Surface& surface) {
  return surface.format->BytesPerPixel == 2 || surface.format->BytesPerPixel == 4;
}

void paintScaled(ScreenPixels screen, ScreenRect part, const ColourTable& colours, ScreenPlacement placement,
                 SDL_Surface& surface) {
  // Any size but 2 is written as 4 bytes a pixel, so the surface must have passed canPaint.
  if (surface.format->BytesPerPixel == 2) {
    paintRows<std::uint16_t>(screen, part, colours, placement, surface);
  } else {
    paintRows<std::uint32_t>(screen, part, colours, placement, surface);
  }
}

}  // namespace qzgfx::sdl

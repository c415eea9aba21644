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
  auto* windowRow = static_cast<std::uint8_t*>(surface.pixels) + target.y * surface.pitch + target.x * sizeof(Texel);
  for (int y = part.top; y < part.top + part.height; ++y) {
    auto* texel = reinterpret_cast<Texel*>(windowRow);
    const std::uint8_t* pixel = screen.data() + y * kScreenWidth + part.left;
    for (int x = 0; x < part.width; ++x)
      texel = std::fill_n(texel, placement.scale, static_cast<Texel>(colours[pixel[x]]));
    // The other window rows of this screen row are copies of the first.
    for (int copy = 1; copy < placement.scale; ++copy)
      std::memcpy(windowRow + copy * surface.pitch, windowRow, rowBytes);
    windowRow += placement.scale * surface.pitch;
  }
}

}  // namespace

ScreenPlacement placementIn(int width, int height) {
  const int scale = std::min(width / kScreenWidth, height / kScreenHeight);
  return {scale, (width - scale * kScreenWidth) / 2, (height - scale * kScreenHeight) / 2};
}

SDL_Rect windowRect(ScreenRect part, ScreenPlacement placement) {
  return {placement.left + part.left * placement.scale, placement.top + part.top * placement.scale,
          part.width * placement.scale, part.height * placement.scale};
}

bool canPaint(const SDL_Surface& surface) {
  return surface.format->BytesPerPixel == 2 || surface.format->BytesPerPixel == 4;
}

void paintScaled(ScreenPixels screen, ScreenRect part, const ColourTable& colours, ScreenPlacement placement,
                 SDL_Surface& surface) {
  if (surface.format->BytesPerPixel == 2) {
    paintRows<std::uint16_t>(screen, part, colours, placement, surface);
  } else {
    paintRows<std::uint32_t>(screen, part, colours, placement, surface);
  }
}

}  // namespace qzgfx::sdl

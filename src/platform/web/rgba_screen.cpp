#include "platform/web/rgba_screen.h"

#include <algorithm>

namespace qzgfx::web {
namespace {

constexpr int kBytesPerPixel = 4;
constexpr std::uint8_t kOpaque = 255;

}  // namespace

RgbaScreen::RgbaScreen() : bytes_(static_cast<std::size_t>(kScreenPixels) * kBytesPerPixel) {}

bool RgbaScreen::follow(const Display& display) {
  const bool paletteChanged = paletteRevision_ != display.paletteRevision();
  if (!paletteChanged && pixelRevision_ == display.pixelRevision()) return false;
  if (paletteChanged) {
    const auto colours = widenedPalette(display.palette());
    std::transform(colours.begin(), colours.end(), colours_.begin(), [](const RgbColour& colour) {
      return std::array<std::uint8_t, 4>{colour.red, colour.green, colour.blue, kOpaque};
    });
  }
  auto out = bytes_.begin();
  for (const std::uint8_t index : display.pixels())
    out = std::copy(colours_[index].begin(), colours_[index].end(), out);
  pixelRevision_ = display.pixelRevision();
  paletteRevision_ = display.paletteRevision();
  return true;
}

}  // namespace qzgfx::web

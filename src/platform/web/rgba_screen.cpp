/*
 * Keeps a canvas-ready copy of a palette-indexed screen. follow compares the display's two
 * revision numbers with those of the last call, settles which part must be coloured again and
 * hands it to colourRows. That writes the part's colour bytes and notes its indices in shown_,
 * which the next comparison starts from.
 */
#include "platform/web/rgba_screen.h"

#include <algorithm>

namespace qzgfx::web {
namespace {

constexpr int kBytesPerPixel = 4;
constexpr std::uint8_t kOpaque = 255;

}  // namespace

RgbaScreen::RgbaScreen() : bytes_(static_cast<std::size_t>(kScreenPixels) * kBytesPerPixel) {}

std::optional<ScreenRect> RgbaScreen::follow(const Display& display) {
  const bool paletteChanged = paletteRevision_ != display.paletteRevision();
  if (!paletteChanged && pixelRevision_ == display.pixelRevision()) return std::nullopt;
  std::optional<ScreenRect> part = kWholeScreen;
  // A new palette recolours pixels whose indices stayed the same, so the whole screen is redone
  // without comparing.
  if (paletteChanged) {
    const auto colours = widenedPalette(display.palette());
    std::transform(colours.begin(), colours.end(), colours_.begin(), [](const RgbColour& colour) {
      return std::array<std::uint8_t, 4>{colour.red, colour.green, colour.blue, kOpaque};
    });
  } else {
    // The revision can move while no pixel differs; part is then empty, and the revisions below
    // are still noted.
    part = changedRect(shown_, display.pixels());
  }
  pixelRevision_ = display.pixelRevision();
  paletteRevision_ = display.paletteRevision();
  if (part) colourRows(display, *part);
  return part;
}

void RgbaScreen::colourRows(const Display& display, const ScreenRect& part) {
  for (int y = part.top; y < part.top + part.height; ++y) {
    const std::size_t first = (static_cast<std::size_t>(y) * kScreenWidth) + static_cast<std::size_t>(part.left);
    const auto pixels = std::span(display.pixels()).subspan(first, static_cast<std::size_t>(part.width));
    auto out = bytes_.begin() + static_cast<std::ptrdiff_t>(first * kBytesPerPixel);
    for (const std::uint8_t index : pixels) out = std::copy(colours_[index].begin(), colours_[index].end(), out);
    std::copy(pixels.begin(), pixels.end(), shown_.begin() + static_cast<std::ptrdiff_t>(first));
  }
}

}  // namespace qzgfx::web

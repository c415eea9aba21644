#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/display.h"

namespace qzgfx {

// A rectangle of screen pixels.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ScreenRect&) const = default;
};

inline constexpr ScreenRect kWholeScreen{0, 0, kScreenWidth, kScreenHeight};

using ScreenPixels = std::span<const std::uint8_t, kScreenPixels>;

// The smallest rectangle that holds every pixel in which the two screens
// differ; nothing when they are alike.
std::optional<ScreenRect> changedRect(ScreenPixels before, ScreenPixels after);

}  // namespace qzgfx

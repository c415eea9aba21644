#include "platform/changed_rect.h"

#include <algorithm>
#include <iterator>

namespace qzgfx {
namespace {

const std::uint8_t* rowOf(ScreenPixels screen, int y) { return screen.data() + y * kScreenWidth; }

bool rowsAlike(ScreenPixels before, ScreenPixels after, int y) {
  return std::equal(rowOf(before, y), rowOf(before, y) + kScreenWidth, rowOf(after, y));
}

}  // namespace

std::optional<ScreenRect> changedRect(ScreenPixels before, ScreenPixels after) {
  int top = 0;
  while (top < kScreenHeight && rowsAlike(before, after, top)) ++top;
  if (top == kScreenHeight) return std::nullopt;
  int bottom = kScreenHeight - 1;
  while (rowsAlike(before, after, bottom)) --bottom;
  // Each row need only be searched outside the columns found so far.
  int left = kScreenWidth;
  int right = -1;
  for (int y = top; y <= bottom; ++y) {
    const std::uint8_t* was = rowOf(before, y);
    const std::uint8_t* is = rowOf(after, y);
    left = static_cast<int>(std::mismatch(was, was + left, is).first - was);
    const auto fromRight = std::make_reverse_iterator(was + kScreenWidth);
    const auto rightEnd = std::make_reverse_iterator(was + right + 1);
    right = kScreenWidth - 1 -
            static_cast<int>(std::mismatch(fromRight, rightEnd, std::make_reverse_iterator(is + kScreenWidth)).first -
                             fromRight);
  }
  return ScreenRect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace qzgfx

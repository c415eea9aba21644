#include "platform/changed_rect.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace qzgfx {
namespace {

const std::uint8_t* rowOf(ScreenPixels screen, int y) { return screen.data() + y * kScreenWidth; }

// Rows are compared a word at a time: the page compares the screen with what
// it showed on every frame while the picker flashes, and its C library
// compares bytes one by one.
using Word = std::uint64_t;
static_assert(kScreenWidth % sizeof(Word) == 0);

Word wordAt(const std::uint8_t* bytes) {
  Word word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

bool rowsAlike(ScreenPixels before, ScreenPixels after, int y) {
  const std::uint8_t* was = rowOf(before, y);
  const std::uint8_t* is = rowOf(after, y);
  for (int x = 0; x < kScreenWidth; x += static_cast<int>(sizeof(Word))) {
    if (wordAt(was + x) != wordAt(is + x)) return false;
  }
  return true;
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

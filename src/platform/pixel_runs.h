#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qzgfx {

// Runs of pixels copied or filled with a few overlapping moves of 16, 8 or 4
// bytes. Frames are drawn a run at a time and most runs are short: there a
// call to the C library, or the block-move instruction that the compiler
// puts in its place for lengths it knows to be small, costs more than the
// pixels do. count must be at least 1.
inline void copyPixelRun(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
  if (count >= 16) {
    for (std::size_t at = 0; at + 16 < count; at += 16) std::memcpy(to + at, from + at, 16);
    std::memcpy(to + count - 16, from + count - 16, 16);
  } else if (count >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + count - 8, from + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + count - 4, from + count - 4, 4);
  } else {
    to[0] = from[0];
    to[count / 2] = from[count / 2];
    to[count - 1] = from[count - 1];
  }
}

inline void fillPixelRun(std::uint8_t* to, std::uint8_t colour, std::size_t count) {
  if (count >= 16) {
    for (std::size_t at = 0; at + 16 < count; at += 16) std::memset(to + at, colour, 16);
    std::memset(to + count - 16, colour, 16);
  } else if (count >= 8) {
    std::memset(to, colour, 8);
    std::memset(to + count - 8, colour, 8);
  } else if (count >= 4) {
    std::memset(to, colour, 4);
    std::memset(to + count - 4, colour, 4);
  } else {
    to[0] = colour;
    to[count / 2] = colour;
    to[count - 1] = colour;
  }
}

// The part of a run that lies inside a row of width pixels: from left up
// to right, none where left >= right. The screen and a frame's canvas clip
// a frame's runs by these, the one place where that is decided.
struct RowSpan {
  std::int64_t left = 0;
  std::int64_t right = 0;
  bool empty() const { return left >= right; }
  std::size_t count() const { return static_cast<std::size_t>(right - left); }
};

// A run of count pixels from x rightwards.
inline RowSpan copiedSpan(int x, std::size_t count, int width) {
  return {std::max<std::int64_t>(x, 0), std::min<std::int64_t>(x + static_cast<std::int64_t>(count), width)};
}

// A run over x1..x2, either way round.
inline RowSpan filledSpan(int x1, int x2, int width) {
  return {std::max(std::min(x1, x2), 0), std::min(std::max(x1, x2), width - 1) + 1};
}

}  // namespace qzgfx

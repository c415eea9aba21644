#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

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

// The pixels of a row that a clipped run wrote: count of them from left,
// none where the run missed the row.
struct WrittenRun {
  std::int64_t left = 0;
  std::int64_t count = 0;
};

// colours from x rightwards, and x1..x2 (either way round) in one colour,
// along a row of width pixels; what lies outside the row is dropped. Both
// the screen and a frame's canvas draw a frame's runs through these. Nearly
// every run lies wholly inside the row, and is told so by the first test.
inline WrittenRun copyClippedRun(std::uint8_t* row, int width, int x, std::span<const std::uint8_t> colours) {
  const std::int64_t count = std::ssize(colours);
  if (x >= 0 && count > 0 && x + count <= width) {
    copyPixelRun(row + x, colours.data(), static_cast<std::size_t>(count));
    return {x, count};
  }
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t right = std::min<std::int64_t>(x + count, width);
  if (left >= right) return {};
  copyPixelRun(row + left, colours.data() + (left - x), static_cast<std::size_t>(right - left));
  return {left, right - left};
}

inline WrittenRun fillClippedRun(std::uint8_t* row, int width, int x1, int x2, std::uint8_t colour) {
  if (x1 <= x2 && x1 >= 0 && x2 < width) {
    fillPixelRun(row + x1, colour, static_cast<std::size_t>(x2 - x1 + 1));
    return {x1, x2 - x1 + 1};
  }
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), width - 1);
  if (left > right) return {};
  fillPixelRun(row + left, colour, static_cast<std::size_t>(right - left + 1));
  return {left, right - left + 1};
}

}  // namespace qzgfx

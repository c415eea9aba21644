/*
 * Folds and compares text byte by byte, leaving the bytes of UTF-8's non-ASCII characters as they
 * are.
 */
#include "common/text_case.h"

#include <algorithm>

namespace qzgfx {

std::string asciiLowerCased(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), asciiLower);
  return lower;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  // Both ends are given, so texts of different lengths are unequal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

}  // namespace qzgfx

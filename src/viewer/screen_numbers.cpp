/*
 * Formats numbers for fixed-width cells, keeping the rightmost characters: in two zero-filled
 * cells 7 gives 07 and 123 gives 23.
 */
#include "viewer/screen_numbers.h"

namespace qzgfx {

std::string paddedNumber(int value, int width, char fill) {
  const std::string text = std::string(static_cast<std::size_t>(width - 1), fill) + std::to_string(value);
  return text.substr(text.size() - static_cast<std::size_t>(width));
}

std::string twoDigitNumber(int number) { return paddedNumber(number, 2, '0'); }

}  // namespace qzgfx

#pragma once

#include <string>

namespace qzgfx {

// A number in width cells as the screens show it: the last width characters
// of width - 1 fill characters followed by its digits, so that 7 in three
// cells filled with "0" reads 007.
std::string paddedNumber(int value, int width, char fill);

// Tag and batch numbers as the user sees them: two digits, "00" to "99".
std::string twoDigitNumber(int number);

}  // namespace qzgfx

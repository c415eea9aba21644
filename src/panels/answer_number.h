#pragma once

#include <cstdint>
#include <string_view>

namespace qzgfx {

// The whole number in a typed answer, read as the PC's VAL reads it: blanks
// anywhere are ignored; "&H" starts a hexadecimal number and "&O" or "&" an
// octal one; otherwise a decimal number with an optional sign, fraction and
// exponent ("E" or "D"). Reading stops at the first character that does not
// fit, and no number at all reads as 0. The value is rounded to the nearest
// whole number, halves to the even one; outside -32768..32767 it becomes
// -32768.
std::int16_t readAnswerNumber(std::string_view answer);

}  // namespace qzgfx

#include "panels/answer_number.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/text_case.h"

namespace qzgfx {
namespace {

constexpr std::int16_t kOutOfRange = -32768;

bool isBlank(char character) { return character == ' ' || character == '\t' || character == '\n'; }
bool isDigit(char character) { return character >= '0' && character <= '9'; }

std::int16_t inRange(double value) {
  if (!(value >= -32768.0 && value <= 32767.0)) return kOutOfRange;
  return static_cast<std::int16_t>(value);
}

// The digits of base at the start of text; a digit that does not belong to
// the base ends them.
double wholeNumber(std::string_view text, int base) {
  double value = 0;
  for (const char character : text) {
    const char lower = asciiLower(character);
    const int digit = isDigit(lower) ? lower - '0' : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : base;
    if (digit >= base) break;
    value = value * base + digit;
  }
  return value;
}

// The longest start of text that is a decimal number, with "D" exponents
// written as "E".
std::string decimalPart(std::string_view text) {
  std::string number;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) number += text[at++];
  while (at < text.size() && isDigit(text[at])) number += text[at++];
  if (at < text.size() && text[at] == '.') {
    number += text[at++];
    while (at < text.size() && isDigit(text[at])) number += text[at++];
  }
  if (at < text.size() && (asciiLower(text[at]) == 'e' || asciiLower(text[at]) == 'd')) {
    std::size_t exponentEnd = at + 1;
    if (exponentEnd < text.size() && (text[exponentEnd] == '+' || text[exponentEnd] == '-')) ++exponentEnd;
    const std::size_t digitsStart = exponentEnd;
    while (exponentEnd < text.size() && isDigit(text[exponentEnd])) ++exponentEnd;
    if (exponentEnd > digitsStart) {
      number += 'e';
      number.append(text.substr(at + 1, exponentEnd - at - 1));
    }
  }
  return number;
}

// strtod, in the C locale the program never leaves, gives infinity for a
// number too large and 0 for one too small, as the range rule wants.
double decimalNumber(std::string_view text) { return std::strtod(decimalPart(text).c_str(), nullptr); }

}  // namespace

std::int16_t readAnswerNumber(std::string_view answer) {
  std::string text;
  for (const char character : answer) {
    if (!isBlank(character)) text += character;
  }
  const std::string_view number = text;
  if (number.starts_with('&')) {
    if (number.size() > 1 && asciiLower(number[1]) == 'h') return inRange(wholeNumber(number.substr(2), 16));
    if (number.size() > 1 && asciiLower(number[1]) == 'o') return inRange(wholeNumber(number.substr(2), 8));
    return inRange(wholeNumber(number.substr(1), 8));
  }
  // Ties go to the even number, as in the default rounding mode.
  return inRange(std::nearbyint(decimalNumber(number)));
}

}  // namespace qzgfx

/*
 * Turns the display's code page 437 cells into UTF-8 lines, counting rows and columns from 1.
 */
#include "platform/text_screen.h"

#include "platform/cp437.h"

namespace qzgfx {

std::string textScreenRow(const Display& display, int row) {
  std::string text;
  for (int column = 1; column <= kTextScreenColumns; ++column) {
    const std::uint8_t code = display.textCell(row, column);
    appendUtf8(text, code == 0 ? U' ' : cp437ToUnicode(code));
  }
  return text;
}

std::string withoutTrailingBlanks(std::string text) {
  // In a row of blanks nothing is found, and npos + 1 wraps to 0, so the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string exitText(const Display& display) {
  if (display.mode() == ScreenMode::Graphics) return {};
  // Blank rows above the last filled one stay as empty lines: with only rows 1 and 3 filled, three
  // lines come out.
  int lastRow = 0;
  for (int row = 1; row <= kTextRows; ++row) {
    if (!withoutTrailingBlanks(textScreenRow(display, row)).empty()) lastRow = row;
  }
  std::string text;
  for (int row = 1; row <= lastRow; ++row) text += withoutTrailingBlanks(textScreenRow(display, row)) + '\n';
  return text;
}

}  // namespace qzgfx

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
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string textScreenLines(const Display& display) {
  std::string lines;
  std::string blankRows;
  for (int row = 1; row <= kTextRows; ++row) {
    const std::string line = withoutTrailingBlanks(textScreenRow(display, row));
    if (line.empty()) {
      blankRows += '\n';
      continue;
    }
    lines += blankRows + line + '\n';
    blankRows.clear();
  }
  return lines;
}

}  // namespace qzgfx

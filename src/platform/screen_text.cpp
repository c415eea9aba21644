/*
 * Reads text back off the screen. On the graphics screen each cell's pixels become a one-colour
 * shape, which is looked up among the font's glyphs and turned into UTF-8; in other modes
 * textScreenRow supplies the row.
 */
#include "platform/screen_text.h"

#include <map>

#include "platform/cp437.h"
#include "platform/glyphs.h"
#include "platform/text_screen.h"

namespace qzgfx {
namespace {

constexpr char32_t kNoGlyph = U'\uFFFD';
constexpr std::uint8_t kBlank = ' ';

const std::map<Glyph, std::uint8_t>& codesByGlyph() {
  static const std::map<Glyph, std::uint8_t> table = [] {
    std::map<Glyph, std::uint8_t> byGlyph;
    // Counting down lets a lower code overwrite a higher one with the same glyph, so the lowest
    // wins.
    for (int code = 255; code >= 1; --code) {
      if (isControlCode(code) || !kGlyphSet.fromFont[code]) continue;
      byGlyph[kGlyphSet.glyphs[code]] = static_cast<std::uint8_t>(code);
    }
    return byGlyph;
  }();
  return table;
}

}  // namespace

std::optional<std::uint8_t> readGraphicsCell(const Display& display, int row, int column) {
  // Rows and columns count from 1, so column 1 starts at pixel 0.
  const int left = (column - 1) * kCellSize;
  const int top = (row - 1) * kCellSize;
  int inkColour = 0;
  Glyph shape{};
  for (int y = 0; y < kCellSize; ++y) {
    for (int x = 0; x < kCellSize; ++x) {
      const int colour = display.pixel(left + x, top + y);
      if (colour == 0) continue;
      // A second colour besides 0 means that the cell is no plain character.
      if (inkColour != 0 && colour != inkColour) return std::nullopt;
      inkColour = colour;
      // The leftmost pixel is the top bit: ink at x 0 and 7 alone gives 0x81.
      shape[y] = static_cast<std::uint8_t>(shape[y] | (0x80 >> x));
    }
  }
  // With no ink there is no shape to look up, so the cell reads as a space.
  if (inkColour == 0) return kBlank;
  const auto found = codesByGlyph().find(shape);
  if (found == codesByGlyph().end()) return std::nullopt;
  return found->second;
}

std::string screenTextRow(const Display& display, int row) {
  if (display.mode() != ScreenMode::Graphics) return textScreenRow(display, row);
  std::string text;
  for (int column = 1; column <= kGraphicsTextColumns; ++column) {
    const auto code = readGraphicsCell(display, row, column);
    appendUtf8(text, code ? cp437ToUnicode(*code) : kNoGlyph);
  }
  return text;
}

std::string trimmedScreenTextRow(const Display& display, int row) {
  return withoutTrailingBlanks(screenTextRow(display, row));
}

}  // namespace qzgfx

/*
 * Draws into an array of palette indices, one byte per pixel, or writes character codes into a
 * text array, with mode_ deciding which one text output, scrolling and clearing work on. Shapes
 * and region restores go to the pixels whatever the mode. Printed text passes through the cursor:
 * printText places characters, endLine advances the row or scrolls, and drawCharacter stores a
 * code or paints a glyph. Code that writes to pixels_ or palette_ must raise the matching
 * revision, because a back end learns of changes from it.
 */
#include "platform/display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/colours.h"
#include "platform/glyphs.h"

namespace qzgfx {
namespace {

constexpr std::uint8_t kBlank = ' ';
constexpr int kLastWindowRow = 24;

bool onScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

// Keeps the low eight bits, so 256 becomes 0 and -1 becomes 255.
std::uint8_t colourIndex(int colour) { return static_cast<std::uint8_t>(colour & 0xFF); }

// For each byte of a glyph row, its eight pixels as 0xFF where the glyph is
// set and 0 elsewhere, so that the status rows of every frame drawn go on
// the screen a glyph row at a time.
using GlyphRowMask = std::array<std::uint8_t, kCellSize>;
// The top bit is the leftmost pixel: 0x81 gives 0xFF in the first and last bytes and 0 in the six
// between.
constexpr std::array<GlyphRowMask, 256> kGlyphRowMasks = [] {
  std::array<GlyphRowMask, 256> masks{};
  for (int bits = 0; bits < 256; ++bits)
    for (int column = 0; column < kCellSize; ++column) masks[bits][column] = (bits & (0x80 >> column)) != 0 ? 0xFF : 0;
  return masks;
}();

}  // namespace

Display::Display() { clearTextScreen(); }

void Display::enterGraphicsMode() {
  // The mode must be set first, since clearScreen picks the array to clear by it.
  mode_ = ScreenMode::Graphics;
  clearScreen();
  textColour_ = kForeground;
}

void Display::leaveToTextMode() {
  mode_ = ScreenMode::Text;
  // The pixels are blanked here because clearScreen leaves them alone in a text mode.
  pixels_.fill(0);
  ++pixelRevision_;
  clearTextScreen();
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void Display::clearScreen() {
  if (mode_ == ScreenMode::Graphics) {
    pixels_.fill(0);
    ++pixelRevision_;
  } else {
    clearTextScreen();
  }
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void Display::clearTextScreen() { textScreen_.fill(kBlank); }

void Display::setPalette(std::span<const std::uint8_t, kPaletteBytes> block) {
  std::transform(block.begin(), block.end(), palette_.begin(),
                 [](std::uint8_t component) { return static_cast<std::uint8_t>(component & 0x3F); });
  ++paletteRevision_;
}

void Display::plotPixel(int x, int y, int colour) {
  // Returning early also leaves the revision as it was, so a dropped pixel causes no redraw.
  if (!onScreen(x, y)) return;
  pixels_[y * kScreenWidth + x] = colourIndex(colour);
  ++pixelRevision_;
}

std::uint8_t Display::pixel(int x, int y) const { return onScreen(x, y) ? pixels_[y * kScreenWidth + x] : 0; }

void Display::drawLine(int x1, int y1, int x2, int y2, int colour) {
  // Horizontal runs are what the frame decoder draws most; fill them directly.
  if (y1 == y2) {
    fillBox(x1, y1, x2, y2, colour);
    return;
  }
  // Bresenham's line in any direction, with dy kept negative so that one error term serves both
  // axes. From (0,0) to (3,1) the error starts at 3 - 1 = 2, and the pixels are (0,0), (1,0),
  // (2,1) and (3,1).
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int stepX = x1 < x2 ? 1 : -1;
  const int stepY = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (int x = x1, y = y1;;) {
    plotPixel(x, y, colour);
    if (x == x2 && y == y2) break;
    // Taken once before either step, so both tests judge the same error and a diagonal move can
    // change x and y together.
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x += stepX;
    }
    if (doubled <= dx) {
      error += dx;
      y += stepY;
    }
  }
}

void Display::drawBox(int x1, int y1, int x2, int y2, int colour) {
  fillBox(x1, y1, x2, y1, colour);
  fillBox(x1, y2, x2, y2, colour);
  fillBox(x1, y1, x1, y2, colour);
  fillBox(x2, y1, x2, y2, colour);
}

void Display::fillBox(int x1, int y1, int x2, int y2, int colour) {
  // Only rows are clipped here; fillRow clips the columns. A box wholly above or below the screen
  // leaves top greater than bottom, and nothing is drawn.
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), kScreenHeight - 1);
  for (int y = top; y <= bottom; ++y) fillRow(x1, x2, y, colour);
}

int Display::saveRegion(int x1, int y1, int x2, int y2, std::span<std::uint8_t> image) const {
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  const int width = std::abs(x2 - x1) + 1;
  const int height = std::abs(y2 - y1) + 1;
  const int length = kRegionHeaderBytes + width * height;
  // An image that is too small is left untouched, and 0 tells the caller so.
  if (static_cast<int>(image.size()) < length) return 0;
  // Both header words are stored low byte first: a width of 320 is 2560 bits, stored as 0 and 10.
  const int widthInBits = width * 8;
  image[0] = static_cast<std::uint8_t>(widthInBits & 0xFF);
  image[1] = static_cast<std::uint8_t>(widthInBits >> 8);
  image[2] = static_cast<std::uint8_t>(height & 0xFF);
  image[3] = static_cast<std::uint8_t>(height >> 8);
  auto out = image.begin() + kRegionHeaderBytes;
  // With two opposite corners on the screen the whole rectangle is, so rows can be copied
  // directly. Otherwise pixel() supplies 0 for what lies outside.
  const bool wholly = onScreen(left, top) && onScreen(left + width - 1, top + height - 1);
  for (int y = top; y < top + height; ++y) {
    if (wholly) {
      out = std::copy_n(pixels_.begin() + y * kScreenWidth + left, width, out);
      continue;
    }
    for (int x = left; x < left + width; ++x) *out++ = pixel(x, y);
  }
  return length;
}

void Display::restoreRegion(std::span<const std::uint8_t> image, int x, int y) {
  if (image.size() < static_cast<std::size_t>(kRegionHeaderBytes)) return;
  const int width = (image[0] | (image[1] << 8)) / 8;
  const int height = image[2] | (image[3] << 8);
  // The header's size is checked against the data before any pixel changes, so a short image
  // leaves the screen as it was.
  if (image.size() < static_cast<std::size_t>(kRegionHeaderBytes) + static_cast<std::size_t>(width) * height) return;
  auto in = image.begin() + kRegionHeaderBytes;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      // Read even when the pixel falls off the screen, to keep the rest of the image in step.
      const std::uint8_t colour = *in++;
      if (onScreen(x + column, y + row)) pixels_[(y + row) * kScreenWidth + x + column] = colour;
    }
  }
  ++pixelRevision_;
}

void Display::moveCursor(int row, int column) {
  moveCursorToRow(row);
  moveCursorToColumn(column);
}

void Display::moveCursorToRow(int row) { cursorRow_ = std::clamp(row, 1, kTextRows); }

// The limit depends on the mode, and both mode switches put the cursor back at column 1, so a
// column from the wider screen is not carried over.
void Display::moveCursorToColumn(int column) { cursorColumn_ = std::clamp(column, 1, textColumns()); }

void Display::setTextColour(int colour) { textColour_ = colourIndex(colour); }

int Display::textColumns() const { return mode_ == ScreenMode::Graphics ? kGraphicsTextColumns : kTextScreenColumns; }

std::uint8_t Display::textCell(int row, int column) const {
  if (mode_ == ScreenMode::Graphics || row < 1 || row > kTextRows || column < 1 || column > kTextScreenColumns)
    return kBlank;
  return textScreen_[(row - 1) * kTextScreenColumns + (column - 1)];
}

void Display::printText(std::string_view text) {
  // At column 31 of 40 there is room for 10 characters; a text of 11 starts on the next row
  // instead. One that starts in column 1 is split where the row ends.
  const int room = textColumns() + 1 - cursorColumn_;
  if (cursorColumn_ != 1 && static_cast<int>(text.size()) > room) endLine();
  for (const char character : text) {
    const auto code = static_cast<std::uint8_t>(character);
    if (isControlCode(code)) continue;
    // The cursor may rest one past the last column after a full row. Wrapping waits for the next
    // character, so printLine with exactly 40 characters in graphics mode ends one row, not two.
    if (cursorColumn_ > textColumns()) endLine();
    drawCharacter(code);
    ++cursorColumn_;
  }
}

void Display::printLine(std::string_view text) {
  printText(text);
  endLine();
}

void Display::endLine() {
  cursorColumn_ = 1;
  // Row 25 is caught too: ending a line there scrolls the window and brings the cursor up to row
  // 24.
  if (cursorRow_ >= kLastWindowRow) {
    scrollTextWindow();
    cursorRow_ = kLastWindowRow;
  } else {
    ++cursorRow_;
  }
}

void Display::drawCharacter(std::uint8_t code) {
  if (mode_ != ScreenMode::Graphics) {
    textScreen_[(cursorRow_ - 1) * kTextScreenColumns + (cursorColumn_ - 1)] = code;
    return;
  }
  const Glyph& glyph = kGlyphSet.glyphs[code];
  const int left = (cursorColumn_ - 1) * kCellSize;
  const int top = (cursorRow_ - 1) * kCellSize;
  // The text colour in each of eight bytes: the same whatever the byte order.
  const std::uint64_t ink = 0x0101010101010101u * textColour_;
  for (int row = 0; row < kCellSize; ++row) {
    std::uint64_t pixels = 0;
    std::memcpy(&pixels, kGlyphRowMasks[glyph[row]].data(), kCellSize);
    // Set pixels take the text colour and the others become 0, so a character also erases what its
    // cell held.
    pixels &= ink;
    std::memcpy(pixels_.data() + (top + row) * kScreenWidth + left, &pixels, kCellSize);
  }
  ++pixelRevision_;
}

// Rows 1 to 24 form the text window; row 25 stays where it is.
void Display::scrollTextWindow() {
  if (mode_ != ScreenMode::Graphics) {
    auto windowEnd = textScreen_.begin() + kLastWindowRow * kTextScreenColumns;
    std::copy(textScreen_.begin() + kTextScreenColumns, windowEnd, textScreen_.begin());
    std::fill(windowEnd - kTextScreenColumns, windowEnd, kBlank);
    return;
  }
  const int windowBottom = kLastWindowRow * kCellSize;
  // Pixel rows 8 to 191 move up to 0 to 183, then 184 to 191 are cleared. The ranges overlap,
  // which a forward copy allows because the destination starts before the source.
  std::copy(pixels_.begin() + kCellSize * kScreenWidth, pixels_.begin() + windowBottom * kScreenWidth, pixels_.begin());
  std::fill(pixels_.begin() + (windowBottom - kCellSize) * kScreenWidth, pixels_.begin() + windowBottom * kScreenWidth,
            0);
  ++pixelRevision_;
}

}  // namespace qzgfx

/*
 * Lets the user pick a palette colour from a 16 by 16 grid. Each arrow key moves the selection and
 * updates the readout, while the wait for keys keeps redrawing the outline in changing colours.
 * The panel is closed on Enter and Esc, but not once the window is gone.
 */
#include "panels/colour_picker.h"

#include <string>

#include "panels/panel.h"
#include "platform/colours.h"
#include "viewer/screen_numbers.h"

namespace qzgfx {
namespace {

constexpr PanelRect kPickerRect{95, 31, 224, 168};
constexpr int kGridRow = 5;
constexpr int kGridColumn = 13;
constexpr int kGridSize = 16;
constexpr int kSquareSize = 8;
// The pixel corner of the grid's first text cell: column 13 gives 12 * 8 = 96, and row 5 gives 4 *
// 8 = 32.
constexpr int kGridLeft = 96;
constexpr int kGridTop = 32;
constexpr int kReadoutRow = 21;
constexpr int kReadoutColumn = 14;
constexpr char kFullBlock = '\xDB';

// Colour 37 is in column 5 of row 2, so its square runs from 136,48 to 143,55.
void drawSquareOutline(Display& display, int colour, int outlineColour) {
  const int x0 = (colour % kGridSize) * kSquareSize + kGridLeft;
  const int y0 = (colour / kGridSize) * kSquareSize + kGridTop;
  display.drawBox(x0, y0, x0 + kSquareSize - 1, y0 + kSquareSize - 1, outlineColour);
}

void showReadout(Display& display, int colour) {
  display.setTextColour(kForeground);
  display.moveCursor(kReadoutRow, kReadoutColumn);
  display.printLine(paddedNumber(colour, 3, '0'));
}

void drawGrid(Display& display) {
  display.moveCursorToRow(kGridRow);
  for (int row = 0; row < kGridSize; ++row) {
    display.moveCursorToColumn(kGridColumn);
    for (int column = 0; column < kGridSize; ++column) {
      display.setTextColour(kGridSize * row + column);
      display.printText(std::string(1, kFullBlock));
    }
    display.endLine();
  }
}

// The arrows move the selection with wrap-around inside its row or column.
int movedSelection(int colour, KeyPress key) {
  // Up from 5 gives 245 and down from 245 gives 5; left from 32 gives 47 and right from 47 gives
  // 32.
  if (key == keys::up) return colour < kGridSize ? colour - kGridSize + kPaletteEntries : colour - kGridSize;
  if (key == keys::down) return colour + kGridSize > 255 ? colour + kGridSize - kPaletteEntries : colour + kGridSize;
  if (key == keys::left) return colour % kGridSize > 0 ? colour - 1 : colour + kGridSize - 1;
  if (key == keys::right) return colour % kGridSize < kGridSize - 1 ? colour + 1 : colour - (kGridSize - 1);
  return colour;
}

}  // namespace

std::optional<int> ColourPicker(ModalScreen& screen, int backgroundColour) {
  Display& display = screen.display;
  // Not filled, since the grid and the row of blanks below it span the whole body.
  openPanel(screen, kPickerRect, false);
  drawGrid(display);
  int pickedColour = backgroundColour;
  int flashColour = 0;
  display.setTextColour(kForeground);
  display.moveCursor(kReadoutRow, kGridColumn);
  display.printLine(std::string(kGridSize, ' '));
  showReadout(display, pickedColour);

  // The outline steps through the palette once per poll, key or no key.
  const auto flash = [&] {
    drawSquareOutline(display, pickedColour, flashColour);
    flashColour = (flashColour + 1) % kPaletteEntries;
  };
  while (const auto key = screen.keys.waitFlashing(flash)) {
    if (*key == keys::enter) {
      closePanel(screen, kPickerRect);
      return pickedColour;
    }
    if (*key == keys::escape) break;
    const int moved = movedSelection(pickedColour, *key);
    if (moved != pickedColour) {
      // Drawing the outline in the square's own colour removes the flashing one before the
      // selection moves on.
      drawSquareOutline(display, pickedColour, pickedColour);
      pickedColour = moved;
      showReadout(display, pickedColour);
    }
  }
  // Reached by Esc or by a closed window; only Esc needs the screen put back.
  if (!screen.keys.windowClosed()) closePanel(screen, kPickerRect);
  return std::nullopt;
}

}  // namespace qzgfx

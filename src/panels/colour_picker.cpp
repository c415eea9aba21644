#include "panels/colour_picker.h"

#include <string>

#include "panels/panel.h"
#include "viewer/view_area.h"

namespace qzgfx {
namespace {

constexpr PanelRect kPickerRect{95, 31, 224, 168};
constexpr int kGridRow = 5;
constexpr int kGridColumn = 13;
constexpr int kGridSize = 16;
constexpr int kSquareSize = 8;
constexpr int kGridLeft = 96;
constexpr int kGridTop = 32;
constexpr int kReadoutRow = 21;
constexpr int kReadoutColumn = 14;
constexpr int kTextColour = 15;
constexpr char kFullBlock = '\xDB';

void drawSquareOutline(Display& display, int colour, int outlineColour) {
  const int x0 = (colour % kGridSize) * kSquareSize + kGridLeft;
  const int y0 = (colour / kGridSize) * kSquareSize + kGridTop;
  display.drawBox(x0, y0, x0 + kSquareSize - 1, y0 + kSquareSize - 1, outlineColour);
}

void showReadout(Display& display, int colour) {
  display.setTextColour(kTextColour);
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
  if (key == keys::up) return colour < kGridSize ? colour - kGridSize + kPaletteEntries : colour - kGridSize;
  if (key == keys::down) return colour + kGridSize > 255 ? colour + kGridSize - kPaletteEntries : colour + kGridSize;
  if (key == keys::left) return colour % kGridSize > 0 ? colour - 1 : colour + kGridSize - 1;
  if (key == keys::right) return colour % kGridSize < kGridSize - 1 ? colour + 1 : colour - (kGridSize - 1);
  return colour;
}

}  // namespace

void ColourPicker(Viewer& viewer) {
  ViewerState& state = viewer.state;
  Display& display = viewer.display;
  openPanel(viewer, kPickerRect, false);
  drawGrid(display);
  int pickedColour = state.backgroundColour;
  int flashColour = 0;
  display.setTextColour(kTextColour);
  display.moveCursor(kReadoutRow, kGridColumn);
  display.printLine(std::string(kGridSize, ' '));
  showReadout(display, pickedColour);

  for (;;) {
    state.key = viewer.platform.pollKey();
    // The outline steps through the palette once per poll, key or no key.
    drawSquareOutline(display, pickedColour, flashColour);
    flashColour = (flashColour + 1) % kPaletteEntries;
    if (state.key.empty()) continue;
    if (state.key.isCloseRequest()) return;
    if (state.key == keys::enter) {
      closePanel(viewer, kPickerRect);
      state.backgroundColour = static_cast<std::int16_t>(pickedColour);
      return;
    }
    if (state.key == keys::escape) {
      closePanel(viewer, kPickerRect);
      return;
    }
    const int moved = movedSelection(pickedColour, state.key);
    if (moved != pickedColour) {
      drawSquareOutline(display, pickedColour, pickedColour);
      pickedColour = moved;
      showReadout(display, pickedColour);
    }
  }
}

}  // namespace qzgfx

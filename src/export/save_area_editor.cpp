#include "export/save_area_editor.h"

#include <algorithm>
#include <string>

#include "export/tones.h"
#include "viewer/view_area.h"

namespace qzgfx {
namespace {

constexpr int kTextColour = 15;
constexpr int kFirstXColumn = 2;
constexpr int kFirstYColumn = 6;
constexpr int kSecondCornerColumn = 11;
constexpr int kSecondXColumn = 15;
constexpr int kSecondYColumn = 19;

// A corner's coordinates in three cells each, right-aligned.
std::string readoutNumber(int value) { return paddedNumber(value, 3, ' '); }

// "(x,y)" behind a prefix.
std::string cornerText(std::string text, int x, int y) {
  text += '(';
  text += readoutNumber(x);
  text += ',';
  text += readoutNumber(y);
  text += ')';
  return text;
}

void writeReadout(Display& display, int column, const std::string& text) {
  display.moveCursor(kStatusRow, column);
  display.printText(text);
}

// Puts back the view as it was when D was pressed, which the editor keeps in
// the region buffer, so that the frame is never decoded while corners move.
void restoreView(Viewer& viewer) { viewer.display.restoreRegion(viewer.regionBuffer, kViewLeft, kViewTop); }

// Moves a corner one pixel for an arrow key when it stays inside the bounds.
bool moveCorner(KeyPress key, int& x, int& y, int left, int top) {
  int newX = x;
  int newY = y;
  if (key == keys::up) --newY;
  if (key == keys::down) ++newY;
  if (key == keys::left) --newX;
  if (key == keys::right) ++newX;
  if ((newX == x && newY == y) || newX < left || newX > kViewRight || newY < top || newY > kViewBottom) return false;
  x = newX;
  y = newY;
  return true;
}

void advance(int& colour) { colour = (colour + 1) % kPaletteEntries; }

enum class SecondCornerEnd { Accepted = 0, BackToFirstCorner = 1, Closed = 2 };

// The second corner starts from the stored one and never passes the first.
SecondCornerEnd placeSecondCorner(Viewer& viewer, int cx, int cy, int& colour) {
  ViewerState& state = viewer.state;
  Display& display = viewer.display;
  restoreView(viewer);
  int ex = std::max<int>(state.saveArea.x2, cx);
  int ey = std::max<int>(state.saveArea.y2, cy);
  writeReadout(display, kSecondCornerColumn, cornerText("to ", ex, ey));
  colour = 0;
  for (;;) {
    display.drawBox(cx, cy, ex, ey, colour);
    advance(colour);
    state.key = viewer.platform.pollKey();
    if (state.key.empty()) continue;
    if (state.key.isCloseRequest()) return SecondCornerEnd::Closed;
    if (state.key == keys::escape) {
      restoreView(viewer);
      return SecondCornerEnd::BackToFirstCorner;
    }
    if (state.key == keys::enter) {
      restoreView(viewer);
      state.redrawRequested = 1;
      state.saveArea = {static_cast<std::int16_t>(cx), static_cast<std::int16_t>(cy), static_cast<std::int16_t>(ex),
                        static_cast<std::int16_t>(ey)};
      drawStatusLine(viewer);
      playSignalTone(viewer.platform);
      return SecondCornerEnd::Accepted;
    }
    if (moveCorner(state.key, ex, ey, cx, cy)) {
      restoreView(viewer);
      writeReadout(display, kSecondXColumn, readoutNumber(ex));
      writeReadout(display, kSecondYColumn, readoutNumber(ey));
    }
  }
}

}  // namespace

void editSaveArea(Viewer& viewer) {
  ViewerState& state = viewer.state;
  Display& display = viewer.display;
  display.saveRegion(kViewLeft, kViewTop, kViewRight, kViewBottom, viewer.regionBuffer);
  display.setTextColour(kTextColour);
  writeStatusRow(display, kStatusRow, "");
  writeStatusRow(display, kSecondStatusRow, "");
  int cx = state.saveArea.x1;
  int cy = state.saveArea.y1;
  writeReadout(display, 1, cornerText("", cx, cy));
  int colour = 0;
  for (;;) {
    display.drawLine(cx, kViewTop, cx, kViewBottom, colour);
    display.drawLine(kViewLeft, cy, kViewRight, cy, colour);
    advance(colour);
    // The lines step through the palette once per poll, key or no key.
    state.key = viewer.platform.pollKey();
    if (state.key.empty()) continue;
    // A closed window ends the program from the key loop, with the save area as it was.
    if (state.key.isCloseRequest()) return;
    if (state.key == keys::escape) {
      restoreView(viewer);
      drawStatusLine(viewer);
      return;
    }
    if (state.key == keys::enter) {
      if (placeSecondCorner(viewer, cx, cy, colour) != SecondCornerEnd::BackToFirstCorner) return;
      continue;
    }
    if (moveCorner(state.key, cx, cy, kViewLeft, kViewTop)) {
      restoreView(viewer);
      writeReadout(display, kFirstXColumn, readoutNumber(cx));
      writeReadout(display, kFirstYColumn, readoutNumber(cy));
    }
  }
}

}  // namespace qzgfx

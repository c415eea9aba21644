#include "export/save_area_editor.h"

#include <algorithm>
#include <string>

#include "export/tones.h"
#include "platform/colours.h"
#include "viewer/screen_numbers.h"
#include "viewer/view_area.h"

namespace qzgfx {
namespace {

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

// The editor's working values. The view as it was when D was pressed stays
// in the region buffer, so that the frame is never decoded while corners move.
class Editor {
 public:
  Editor(ModalScreen& screen, const SaveArea& current) : screen_(screen), display_(screen.display), area_(current) {}

  std::optional<SaveArea> run() {
    display_.saveRegion(kViewLeft, kViewTop, kViewRight, kViewBottom, screen_.regionBuffer);
    display_.setTextColour(kForeground);
    writeStatusRow(display_, kStatusRow, "");
    writeStatusRow(display_, kSecondStatusRow, "");
    cx_ = area_.x1;
    cy_ = area_.y1;
    writeReadout(display_, 1, cornerText("", cx_, cy_));
    colour_ = 0;
    // The lines are drawn in the cycling colour, then again in the next one
    // after every poll, key or no key.
    const auto crosshair = [this] {
      display_.drawLine(cx_, kViewTop, cx_, kViewBottom, colour_);
      display_.drawLine(kViewLeft, cy_, kViewRight, cy_, colour_);
    };
    for (;;) {
      crosshair();
      const auto key = screen_.keys.waitFlashing([&] { advance(crosshair); });
      // A closed window ends the program from the key loop, with the save area as it was.
      if (!key) return std::nullopt;
      if (*key == keys::escape) {
        restoreView();
        return std::nullopt;
      }
      if (*key == keys::enter) {
        if (auto accepted = placeSecondCorner()) return accepted;
        if (screen_.keys.windowClosed()) return std::nullopt;
        continue;
      }
      if (moveCorner(*key, cx_, cy_, kViewLeft, kViewTop)) {
        restoreView();
        writeReadout(display_, kFirstXColumn, readoutNumber(cx_));
        writeReadout(display_, kFirstYColumn, readoutNumber(cy_));
      }
    }
  }

 private:
  // The second corner starts from the stored one and never passes the first.
  // Nothing comes back from Esc, which returns to the first corner.
  std::optional<SaveArea> placeSecondCorner() {
    restoreView();
    int ex = std::max<int>(area_.x2, cx_);
    int ey = std::max<int>(area_.y2, cy_);
    writeReadout(display_, kSecondCornerColumn, cornerText("to ", ex, ey));
    colour_ = 0;
    const auto box = [&] { display_.drawBox(cx_, cy_, ex, ey, colour_); };
    for (;;) {
      box();
      const auto key = screen_.keys.waitFlashing([&] { advance(box); });
      if (!key) return std::nullopt;
      if (*key == keys::escape || *key == keys::enter) {
        restoreView();
        if (*key == keys::escape) return std::nullopt;
        return SaveArea{static_cast<std::int16_t>(cx_), static_cast<std::int16_t>(cy_), static_cast<std::int16_t>(ex),
                        static_cast<std::int16_t>(ey)};
      }
      if (moveCorner(*key, ex, ey, cx_, cy_)) {
        restoreView();
        writeReadout(display_, kSecondXColumn, readoutNumber(ex));
        writeReadout(display_, kSecondYColumn, readoutNumber(ey));
      }
    }
  }

  template <typename Draw>
  void advance(const Draw& draw) {
    colour_ = (colour_ + 1) % kPaletteEntries;
    draw();
  }

  void restoreView() { display_.restoreRegion(screen_.regionBuffer, kViewLeft, kViewTop); }

  ModalScreen& screen_;
  Display& display_;
  SaveArea area_;
  int cx_ = 0;
  int cy_ = 0;
  int colour_ = 0;
};

}  // namespace

std::optional<SaveArea> SaveAreaEditor(ModalScreen& screen, const SaveArea& current) {
  return Editor(screen, current).run();
}

void editSaveArea(Viewer& viewer) {
  ModalScreen screen = viewer.modalScreen();
  const auto area = SaveAreaEditor(screen, viewer.state.view.saveArea);
  if (viewer.keys.windowClosed()) return;
  if (area) {
    viewer.state.pass.redrawRequested = true;
    viewer.state.view.saveArea = *area;
  }
  drawStatusLine(viewer);
  if (area) playSignalTone(viewer.platform);
}

}  // namespace qzgfx

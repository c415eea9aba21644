#include "panels/help_panel.h"

#include <array>
#include <string_view>

#include "panels/panel.h"

namespace qzgfx {
namespace {

constexpr PanelRect kHelpRect{62, 6, 256, 192};
constexpr int kTitleRow = 2;
constexpr int kTitleColour = 12;
constexpr int kKeyColour = 15;
constexpr int kKeyColumn = 9;

constexpr std::array<std::string_view, 3> kTitleLines = {"QZGFX 1.0", "Graphics viewer for QZ",
                                                         "Shapes, gumps and fonts"};

// Each key's name is padded to six characters, so the descriptions line up.
// The arrows are the PC character set's arrow glyphs.
constexpr std::array<std::string_view, 20> kKeyLines = {
    "F1    Help",
    "\x1B \x1A   Change frame",
    "[ ]   Change type",
    "Home  First frame",
    "End   Last frame",
    "F2    Go to type",
    "F3    Go to frame",
    "C     Centre lines",
    "B     Bgnd colour",
    "F     Change file",
    "I     More info",
    "A     Save area box",
    "D     Define save area",
    "S     Save as BMP",
    "T     Tag/Untag",
    "N     Next tag",
    "P     Previous tag",
    "E     Erase all tags",
    "V     Save tagged images",
    "Esc   Quit",
};

int centredColumn(std::string_view text) { return (kGraphicsTextColumns - static_cast<int>(text.size())) / 2 + 1; }

}  // namespace

void HelpPanel(Viewer& viewer) {
  Display& display = viewer.display;
  openPanel(viewer, kHelpRect, true);
  display.moveCursorToRow(kTitleRow);
  display.setTextColour(kTitleColour);
  for (const std::string_view title : kTitleLines) {
    display.moveCursorToColumn(centredColumn(title));
    display.printLine(title);
  }
  display.setTextColour(kKeyColour);
  for (const std::string_view line : kKeyLines) {
    display.moveCursorToColumn(kKeyColumn);
    // The last line stands on row 24: a line break there would scroll the screen.
    if (line == kKeyLines.back()) {
      display.printText(line);
    } else {
      display.printLine(line);
    }
  }
  waitForKey(viewer);
  closePanel(viewer, kHelpRect);
}

}  // namespace qzgfx

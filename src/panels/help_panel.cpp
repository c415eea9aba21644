#include "panels/help_panel.h"

#include <array>
#include <string>

#include "archive/game_archives.h"
#include "common/version.h"
#include "panels/panel.h"
#include "platform/colours.h"

namespace qzgfx {
namespace {

constexpr PanelRect kHelpRect{62, 6, 256, 192};
constexpr int kTitleRow = 2;
constexpr int kTitleLineCount = 3;
constexpr int kKeyColumn = 9;
// The keys' lines fill the box's rows below the titles, and its columns
// from the key column on, to its outline.
static_assert(kTitleRow + kTitleLineCount + kHelpPanelKeyRows - 1 == kHelpRect.bottom / kCellSize);
static_assert(kKeyColumn + kHelpPanelLineColumns - 1 == kHelpRect.right / kCellSize);

int centredColumn(std::string_view text) { return (kGraphicsTextColumns - static_cast<int>(text.size())) / 2 + 1; }

std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

}  // namespace

void HelpPanel(ModalScreen& screen, std::span<const std::string_view> keyLines) {
  static const std::array<std::string, kTitleLineCount> kTitleLines = {
      std::string(kViewerTitle), "Graphics viewer for QZ", capitalised(archiveContentsList())};
  Display& display = screen.display;
  openPanel(screen, kHelpRect, true);
  display.moveCursorToRow(kTitleRow);
  display.setTextColour(kEmphasis);
  for (const std::string& title : kTitleLines) {
    display.moveCursorToColumn(centredColumn(title));
    display.printLine(title);
  }
  display.setTextColour(kForeground);
  for (std::size_t line = 0; line < keyLines.size(); ++line) {
    display.moveCursorToColumn(kKeyColumn);
    // The last line stands on row 24: a line break there would scroll the screen.
    if (line + 1 == keyLines.size()) {
      display.printText(keyLines[line]);
    } else {
      display.printLine(keyLines[line]);
    }
  }
  screen.keys.waitForKey();
  closePanel(screen, kHelpRect);
}

}  // namespace qzgfx

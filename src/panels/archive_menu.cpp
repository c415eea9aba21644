/*
 * Shows the numbered list of archives in a panel and waits until a listed number or Esc is
 * pressed.
 */
#include "panels/archive_menu.h"

#include <string>

#include "panels/panel.h"
#include "platform/colours.h"

namespace qzgfx {
namespace {

constexpr PanelRect kMenuRect{94, 78, 216, 120};
constexpr int kFirstRow = 11;
constexpr int kTextColumn = 13;

const GameArchive* archiveOfKey(KeyPress key) {
  for (const GameArchive& archive : kGameArchives) {
    // Builds the digit's character code, 2 giving '2', so an archive's number must be a single
    // digit to be reachable.
    if (key == KeyPress::character(static_cast<std::uint8_t>('0' + archiveNumber(archive)))) return &archive;
  }
  return nullptr;
}

}  // namespace

const GameArchive* ArchiveMenu(ModalScreen& screen) {
  Display& display = screen.display;
  openPanel(screen, kMenuRect, true);
  display.setTextColour(kForeground);
  display.moveCursorToRow(kFirstRow);
  display.moveCursorToColumn(kTextColumn);
  display.printLine("Select new file");
  display.endLine();
  for (const GameArchive& archive : kGameArchives) {
    display.moveCursorToColumn(kTextColumn);
    display.printLine(std::to_string(archiveNumber(archive)) + ". " + std::string(archive.name) + ".FLX");
  }

  // Ends without a key when the window closes; the panel is then left as it is.
  while (const auto key = screen.keys.waitForKey()) {
    const GameArchive* chosen = archiveOfKey(*key);
    // For Esc chosen is null, so the same return gives nothing.
    if (chosen != nullptr || *key == keys::escape) {
      closePanel(screen, kMenuRect);
      return chosen;
    }
  }
  return nullptr;
}

}  // namespace qzgfx

#include "panels/archive_menu.h"

#include <string>

#include "panels/panel.h"

namespace qzgfx {
namespace {

constexpr PanelRect kMenuRect{94, 78, 216, 120};
constexpr int kFirstRow = 11;
constexpr int kTextColumn = 13;
constexpr int kTextColour = 15;

void chooseArchive(ViewerState& state, const ArchiveChoice& choice) {
  state.archiveChoice = choice.choice;
  state.archiveName = choice.name;
  state.originX = choice.originX;
  state.originY = choice.originY;
}

}  // namespace

void ArchiveMenu(Viewer& viewer) {
  ViewerState& state = viewer.state;
  Display& display = viewer.display;
  openPanel(viewer, kMenuRect, true);
  display.setTextColour(kTextColour);
  display.moveCursorToRow(kFirstRow);
  display.moveCursorToColumn(kTextColumn);
  display.printLine("Select new file");
  display.endLine();
  for (const ArchiveChoice& choice : kArchiveChoices) {
    display.moveCursorToColumn(kTextColumn);
    display.printLine(std::to_string(choice.choice) + ". " + choice.name + ".FLX");
  }

  for (;;) {
    state.key = waitForKey(viewer);
    if (state.key.isCloseRequest()) return;
    if (state.key == keys::escape) break;
    const ArchiveChoice* chosen = nullptr;
    for (const ArchiveChoice& choice : kArchiveChoices) {
      if (state.key == KeyPress::character(static_cast<std::uint8_t>('0' + choice.choice))) chosen = &choice;
    }
    if (chosen != nullptr) {
      chooseArchive(state, *chosen);
      break;
    }
  }
  closePanel(viewer, kMenuRect);
}

}  // namespace qzgfx

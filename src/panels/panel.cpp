/*
 * Opens and closes pop-up boxes by way of the screen's shared region buffer, so each close must
 * follow its open with the same rectangle.
 */
#include "panels/panel.h"

#include "platform/colours.h"

namespace qzgfx {

void openPanel(ModalScreen& screen, const PanelRect& rect, bool filled) {
  Display& display = screen.display;
  // Must come before the drawing, or the box itself would be saved.
  display.saveRegion(rect.left, rect.top, rect.right, rect.bottom, screen.regionBuffer);
  display.drawBox(rect.left, rect.top, rect.right, rect.bottom, kForeground);
  if (filled) display.fillBox(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1, kBlack);
}

void closePanel(ModalScreen& screen, const PanelRect& rect) {
  screen.display.restoreRegion(screen.regionBuffer, rect.left, rect.top);
}

}  // namespace qzgfx

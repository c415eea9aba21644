#include "panels/panel.h"

namespace qzgfx {
namespace {

constexpr int kOutlineColour = 15;
constexpr int kBodyColour = 0;

}  // namespace

void openPanel(Viewer& viewer, const PanelRect& rect, bool filled) {
  Display& display = viewer.display;
  display.saveRegion(rect.left, rect.top, rect.right, rect.bottom, viewer.regionBuffer);
  display.drawBox(rect.left, rect.top, rect.right, rect.bottom, kOutlineColour);
  if (filled) display.fillBox(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1, kBodyColour);
}

void closePanel(Viewer& viewer, const PanelRect& rect) {
  viewer.display.restoreRegion(viewer.regionBuffer, rect.left, rect.top);
}

KeyPress waitForKey(Viewer& viewer) {
  KeyPress key;
  while (key.empty()) key = viewer.platform.pollKey();
  if (key.isCloseRequest()) viewer.state.key = key;
  return key;
}

}  // namespace qzgfx

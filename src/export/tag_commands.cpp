/*
 * Applies the tag commands to the tag list in the viewer's state, with the shown entry and frame
 * as the key. Toggling and erasing redraw the status line after a change, while stepping only
 * rewrites what is shown. On an empty list stepping sounds a tone and erasing returns silently.
 */
#include "export/tag_commands.h"

#include "export/tones.h"
#include "viewer/view_area.h"

namespace qzgfx {
namespace {

TagPair shownImage(const ViewerState& state) { return {state.shown.entryIndex, state.shown.frameIndex}; }

// Serves both directions: step is 1 or -1, and the list picks the pair.
void stepTag(Viewer& viewer, int step) {
  ViewerState& state = viewer.state;
  if (state.tags.empty()) {
    playSignalTone(viewer.platform);
    return;
  }
  if (state.tags.count() == 1) return;
  const TagPair& pair = state.tags.stepFrom(shownImage(state), step);
  state.shown.entryIndex = pair.entryIndex;
  state.shown.frameIndex = pair.frameIndex;
  state.shown.showStoredPosition = true;
}

}  // namespace

void toggleTag(Viewer& viewer) {
  if (!viewer.state.tags.toggle(shownImage(viewer.state))) {
    playSignalTone(viewer.platform);
    return;
  }
  drawStatusLine(viewer);
}

void nextTag(Viewer& viewer) { stepTag(viewer, 1); }

void previousTag(Viewer& viewer) { stepTag(viewer, -1); }

void eraseTags(Viewer& viewer) {
  ViewerState& state = viewer.state;
  if (state.tags.empty()) return;
  state.tags.clear();
  playErasedTone(viewer.platform);
  drawStatusLine(viewer);
}

}  // namespace qzgfx

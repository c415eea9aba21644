#include "cycle/key_loop.h"

#include "cycle/key_table.h"
#include "viewer/exits.h"

namespace qzgfx {
namespace {

void takeSnapshot(ViewerState& state) {
  KeyPass& pass = state.pass;
  pass.previousFrameIndex = state.shown.frameIndex;
  pass.previousEntryIndex = state.shown.entryIndex;
  pass.previousBackgroundColour = state.view.backgroundColour;
  state.shown.landOnLastFrame = false;
  state.shown.showStoredPosition = false;
  pass.previousArchive = state.archive;
  pass.redrawRequested = false;
}

// Frame numbers past either end of the shape move on to the neighbouring
// entry; entry numbers wrap round at both ends.
Step nextStepAfterChanges(Viewer& viewer) {
  ViewerState& state = viewer.state;
  ShownImage& shown = state.shown;
  const KeyPass& pass = state.pass;
  // A tag step shows exactly the tag's entry and frame.
  if (shown.showStoredPosition) {
    if (shown.entryIndex != pass.previousEntryIndex) return Step::LoadShape;
    if (shown.frameIndex != pass.previousFrameIndex) return Step::DrawFrame;
    return Step::AwaitKey;
  }
  bool leftShape = false;
  if (shown.frameIndex < 0) {
    --shown.entryIndex;
    shown.landOnLastFrame = true;
    leftShape = true;
  }
  if (shown.frameIndex > viewer.archive.frameCount() - 1) {
    ++shown.entryIndex;
    leftShape = true;
  }
  if (shown.entryIndex < 0) shown.entryIndex = viewer.archive.lastEntryIndex();
  if (shown.entryIndex > viewer.archive.lastEntryIndex()) shown.entryIndex = 0;

  if (shown.entryIndex != pass.previousEntryIndex || leftShape) return Step::LoadShape;
  if (shown.frameIndex != pass.previousFrameIndex) return Step::DrawFrame;
  if (state.view.backgroundColour != pass.previousBackgroundColour) return Step::DrawFrame;
  if (state.archive != pass.previousArchive) {
    viewer.archive.close();
    return Step::OpenArchive;
  }
  if (pass.redrawRequested) return Step::DrawFrame;
  return Step::AwaitKey;
}

}  // namespace

Step LoadShape(Viewer& viewer) {
  ShownImage& shown = viewer.state.shown;
  ArchiveReader& archive = viewer.archive;
  if (shown.showStoredPosition) {
    // A stored position may name an entry that the open archive does not
    // have, or one without data; it is shown as an empty view of its own
    // numbers, nothing of another entry.
    if (!archive.holdsShape(shown.entryIndex)) {
      archive.unloadShape();
      return Step::DrawFrame;
    }
  } else {
    shown.entryIndex = archive.nearestShape(shown.entryIndex, shown.direction);
    shown.frameIndex = 0;
  }
  archive.loadShape(shown.entryIndex);
  if (shown.landOnLastFrame) shown.frameIndex = static_cast<std::int16_t>(archive.frameCount() - 1);
  if (shown.frameIndex < 0) shown.frameIndex = 0;
  return Step::DrawFrame;
}

Step AwaitKey(Viewer& viewer) {
  takeSnapshot(viewer.state);
  const auto key = viewer.keys.waitForKeyOrWheel();
  if (!key) return Quit(viewer);
  const KeyBinding* binding = findKeyBinding(*key);
  if (binding != nullptr && binding->cycleCommand != nullptr) return binding->cycleCommand(viewer);
  if (binding != nullptr) binding->command(viewer);
  // The user closed the window inside a panel, a prompt or the editor.
  if (viewer.keys.windowClosed()) return Quit(viewer);
  return nextStepAfterChanges(viewer);
}

}  // namespace qzgfx

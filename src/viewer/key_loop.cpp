#include "viewer/key_loop.h"

#include <array>

#include "viewer/exits.h"

namespace qzgfx {
namespace {

struct KeyCommand {
  KeyPress key;
  void (*run)(ViewerState& state);
};

void previousFrame(ViewerState& state) {
  --state.frameIndex;
  state.direction = -1;
}

void nextFrame(ViewerState& state) {
  ++state.frameIndex;
  state.direction = 1;
}

void firstFrame(ViewerState& state) {
  state.frameIndex = 0;
  state.direction = 1;
}

void lastFrame(ViewerState& state) {
  state.frameIndex = static_cast<std::int16_t>(state.frameCount - 1);
  state.direction = -1;
}

void previousType(ViewerState& state) {
  --state.entryIndex;
  state.direction = -1;
}

void nextType(ViewerState& state) {
  ++state.entryIndex;
  state.direction = 1;
}

void toggleCentreLines(ViewerState& state) {
  state.centreLinesOn = static_cast<std::int16_t>(1 - state.centreLinesOn);
  state.redrawRequested = 1;
}

void toggleSaveAreaBox(ViewerState& state) {
  state.saveAreaBoxOn = static_cast<std::int16_t>(1 - state.saveAreaBoxOn);
  state.redrawRequested = 1;
}

// Tested against the key as it was typed.
constexpr std::array kKeysAsTyped = {
    KeyCommand{keys::left, previousFrame},
    KeyCommand{keys::right, nextFrame},
    KeyCommand{keys::home, firstFrame},
    KeyCommand{keys::end, lastFrame},
    KeyCommand{KeyPress::character('['), previousType},
    KeyCommand{KeyPress::character(']'), nextType},
};

// Tested against the upper-cased key, so that letters work in either case.
constexpr std::array kLetterKeys = {
    KeyCommand{KeyPress::character('C'), toggleCentreLines},
    KeyCommand{KeyPress::character('A'), toggleSaveAreaBox},
};

template <std::size_t N>
void runMatching(const std::array<KeyCommand, N>& table, ViewerState& state) {
  for (const KeyCommand& command : table) {
    if (command.key == state.key) command.run(state);
  }
}

KeyPress waitForKey(Platform& platform) {
  KeyPress key;
  while (key.empty()) key = platform.pollKey();
  return key;
}

void takeSnapshot(ViewerState& state) {
  state.previousFrameIndex = state.frameIndex;
  state.previousEntryIndex = state.entryIndex;
  state.previousBackgroundColour = state.backgroundColour;
  state.landOnLastFrame = 0;
  state.previousArchiveChoice = state.archiveChoice;
  state.redrawRequested = 0;
}

// Frame numbers past either end of the shape move on to the neighbouring
// entry; entry numbers wrap round at both ends.
Step nextStepAfterChanges(Viewer& viewer) {
  ViewerState& state = viewer.state;
  bool leftShape = false;
  if (state.frameIndex < 0) {
    --state.entryIndex;
    state.landOnLastFrame = 1;
    leftShape = true;
  }
  if (state.frameIndex > state.frameCount - 1) {
    ++state.entryIndex;
    leftShape = true;
  }
  if (state.entryIndex < 0) state.entryIndex = state.lastEntryIndex;
  if (state.entryIndex > state.lastEntryIndex) state.entryIndex = 0;

  if (state.entryIndex != state.previousEntryIndex || leftShape) return Step::LoadShape;
  if (state.frameIndex != state.previousFrameIndex) return Step::DrawFrame;
  if (state.backgroundColour != state.previousBackgroundColour) return Step::DrawFrame;
  if (state.archiveChoice != state.previousArchiveChoice) {
    viewer.archive.close();
    return Step::OpenArchive;
  }
  if (state.redrawRequested == 1) return Step::DrawFrame;
  return Step::AwaitKey;
}

}  // namespace

Step LoadShape(Viewer& viewer) {
  ViewerState& state = viewer.state;
  state.entryIndex = findNonEmptyEntry(viewer.archiveIndex, state.lastEntryIndex, state.entryIndex, state.direction);
  state.frameIndex = 0;
  state.frameCount =
      readShapeFrameTable(viewer.archive, viewer.archiveIndex.starts[state.entryIndex], viewer.shapeFrames);
  if (state.landOnLastFrame == 1) state.frameIndex = static_cast<std::int16_t>(state.frameCount - 1);
  if (state.frameIndex < 0) state.frameIndex = 0;
  return Step::DrawFrame;
}

Step AwaitKey(Viewer& viewer) {
  ViewerState& state = viewer.state;
  takeSnapshot(state);
  state.key = waitForKey(viewer.platform);
  if (state.key == keys::escape || state.key.isCloseRequest()) return Quit(viewer);
  runMatching(kKeysAsTyped, state);
  state.key = state.key.upperCased();
  runMatching(kLetterKeys, state);
  return nextStepAfterChanges(viewer);
}

}  // namespace qzgfx

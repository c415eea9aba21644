#include "viewer/key_loop.h"

#include <array>

#include "export/batch_export.h"
#include "export/bmp_writer.h"
#include "export/save_area_editor.h"
#include "export/tag_list.h"
#include "panels/archive_menu.h"
#include "panels/colour_picker.h"
#include "panels/help_panel.h"
#include "panels/info_panel.h"
#include "panels/panel.h"
#include "panels/status_prompt.h"
#include "viewer/answer_number.h"
#include "viewer/exits.h"
#include "viewer/view_area.h"

namespace qzgfx {
namespace {

struct KeyCommand {
  KeyPress key;
  void (*run)(Viewer& viewer);
};

void previousFrame(Viewer& viewer) {
  ViewerState& state = viewer.state;
  --state.frameIndex;
  state.direction = -1;
}

void nextFrame(Viewer& viewer) {
  ViewerState& state = viewer.state;
  ++state.frameIndex;
  state.direction = 1;
}

void firstFrame(Viewer& viewer) {
  ViewerState& state = viewer.state;
  state.frameIndex = 0;
  state.direction = 1;
}

void lastFrame(Viewer& viewer) {
  ViewerState& state = viewer.state;
  state.frameIndex = static_cast<std::int16_t>(state.frameCount - 1);
  state.direction = -1;
}

void previousType(Viewer& viewer) {
  ViewerState& state = viewer.state;
  --state.entryIndex;
  state.direction = -1;
}

void nextType(Viewer& viewer) {
  ViewerState& state = viewer.state;
  ++state.entryIndex;
  state.direction = 1;
}

void toggleCentreLines(Viewer& viewer) {
  ViewerState& state = viewer.state;
  state.centreLinesOn = static_cast<std::int16_t>(1 - state.centreLinesOn);
  state.redrawRequested = 1;
}

void toggleSaveAreaBox(Viewer& viewer) {
  ViewerState& state = viewer.state;
  state.saveAreaBoxOn = static_cast<std::int16_t>(1 - state.saveAreaBoxOn);
  state.redrawRequested = 1;
}

// The go-to keys leave the direction of the last move as it was, so an
// empty entry is passed over the way the user last went.
void goToType(Viewer& viewer) {
  if (!StatusPrompt(viewer, "Go to type number: ")) return;
  drawStatusLine(viewer);
  if (!viewer.state.answer.empty()) viewer.state.entryIndex = readAnswerNumber(viewer.state.answer);
}

void goToFrame(Viewer& viewer) {
  if (!StatusPrompt(viewer, "Go to frame number: ")) return;
  drawStatusLine(viewer);
  if (!viewer.state.answer.empty()) viewer.state.frameIndex = readAnswerNumber(viewer.state.answer);
}

// Tested against the key as it was typed.
constexpr std::array kKeysAsTyped = {
    KeyCommand{keys::left, previousFrame},
    KeyCommand{keys::right, nextFrame},
    KeyCommand{keys::home, firstFrame},
    KeyCommand{keys::end, lastFrame},
    KeyCommand{keys::f1, HelpPanel},
    KeyCommand{keys::f2, goToType},
    KeyCommand{keys::f3, goToFrame},
    KeyCommand{KeyPress::character('['), previousType},
    KeyCommand{KeyPress::character(']'), nextType},
};

// Tested against the upper-cased key, so that letters work in either case.
// The commands that read keys of their own end on Enter, Esc or a digit, so
// no key runs more than one command.
constexpr std::array kLetterKeys = {
    KeyCommand{KeyPress::character('S'), saveAsBmp},         KeyCommand{KeyPress::character('D'), editSaveArea},
    KeyCommand{KeyPress::character('C'), toggleCentreLines}, KeyCommand{KeyPress::character('A'), toggleSaveAreaBox},
    KeyCommand{KeyPress::character('B'), ColourPicker},      KeyCommand{KeyPress::character('I'), InfoPanel},
    KeyCommand{KeyPress::character('F'), ArchiveMenu},       KeyCommand{KeyPress::character('T'), toggleTag},
    KeyCommand{KeyPress::character('N'), nextTag},           KeyCommand{KeyPress::character('P'), previousTag},
    KeyCommand{KeyPress::character('E'), eraseTags},
};

// The last key of the table: the batch run takes over the cycle, so this
// pass ends without looking for changes.
constexpr KeyPress kBatchKey = KeyPress::character('V');

template <std::size_t N>
void runMatching(const std::array<KeyCommand, N>& table, Viewer& viewer) {
  for (const KeyCommand& command : table) {
    if (command.key == viewer.state.key) command.run(viewer);
  }
}

void takeSnapshot(ViewerState& state) {
  state.previousFrameIndex = state.frameIndex;
  state.previousEntryIndex = state.entryIndex;
  state.previousBackgroundColour = state.backgroundColour;
  state.landOnLastFrame = 0;
  state.showStoredPosition = 0;
  state.previousArchiveChoice = state.archiveChoice;
  state.redrawRequested = 0;
}

// Frame numbers past either end of the shape move on to the neighbouring
// entry; entry numbers wrap round at both ends.
Step nextStepAfterChanges(Viewer& viewer) {
  ViewerState& state = viewer.state;
  // A tag step shows exactly the tag's entry and frame.
  if (state.showStoredPosition == 1) {
    if (state.entryIndex != state.previousEntryIndex) return Step::LoadShape;
    if (state.frameIndex != state.previousFrameIndex) return Step::DrawFrame;
    return Step::AwaitKey;
  }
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

// A stored position (a tag, or the image a batch run returns to) may name an
// entry that the open archive does not have, or one without data; it is
// shown as an empty view of its own numbers, nothing of another entry.
bool holdsShape(const Viewer& viewer, int entryIndex) {
  return entryIndex >= 0 && entryIndex <= viewer.state.lastEntryIndex && viewer.archiveIndex.sizes[entryIndex] >= 1;
}

}  // namespace

Step LoadShape(Viewer& viewer) {
  ViewerState& state = viewer.state;
  if (state.batchMode == 1 || state.showStoredPosition == 1) {
    if (!holdsShape(viewer, state.entryIndex)) {
      state.frameCount = 0;
      return Step::DrawFrame;
    }
  } else {
    state.entryIndex = findNonEmptyEntry(viewer.archiveIndex, state.lastEntryIndex, state.entryIndex, state.direction);
    state.frameIndex = 0;
  }
  state.frameCount =
      readShapeFrameTable(viewer.archive, viewer.archiveIndex.starts[state.entryIndex], viewer.shapeFrames);
  if (state.landOnLastFrame == 1) state.frameIndex = static_cast<std::int16_t>(state.frameCount - 1);
  if (state.frameIndex < 0) state.frameIndex = 0;
  return Step::DrawFrame;
}

Step AwaitKey(Viewer& viewer) {
  ViewerState& state = viewer.state;
  takeSnapshot(state);
  state.key = waitForKey(viewer);
  if (state.key == keys::escape || state.key.isCloseRequest()) return Quit(viewer);
  runMatching(kKeysAsTyped, viewer);
  state.key = state.key.upperCased();
  runMatching(kLetterKeys, viewer);
  // The user closed the window inside a panel, a prompt or the editor.
  if (state.key.isCloseRequest()) return Quit(viewer);
  if (state.key == kBatchKey) return startBatchExport(viewer);
  return nextStepAfterChanges(viewer);
}

}  // namespace qzgfx

#include "cycle/view_commands.h"

#include "common/game_files.h"
#include "panels/answer_number.h"
#include "panels/archive_menu.h"
#include "panels/colour_picker.h"
#include "panels/info_panel.h"
#include "panels/status_prompt.h"
#include "platform/input_file.h"
#include "viewer/view_area.h"

namespace qzgfx {
namespace {

void moveTo(ShownImage& shown, int entryIndex, int frameIndex, int direction) {
  shown.entryIndex = static_cast<std::int16_t>(entryIndex);
  shown.frameIndex = static_cast<std::int16_t>(frameIndex);
  shown.direction = static_cast<std::int16_t>(direction);
}

// The number typed at a go-to prompt, or nothing for an empty line; the
// status line is shown again either way.
std::optional<std::int16_t> askForNumber(Viewer& viewer, std::string_view promptText) {
  ModalScreen screen = viewer.modalScreen();
  const auto answer = StatusPrompt(screen, promptText);
  if (!answer) return std::nullopt;
  drawStatusLine(viewer);
  if (answer->empty()) return std::nullopt;
  return readAnswerNumber(*answer);
}

}  // namespace

void previousFrame(Viewer& viewer) {
  ShownImage& shown = viewer.state.shown;
  moveTo(shown, shown.entryIndex, shown.frameIndex - 1, -1);
}

void nextFrame(Viewer& viewer) {
  ShownImage& shown = viewer.state.shown;
  moveTo(shown, shown.entryIndex, shown.frameIndex + 1, 1);
}

void firstFrame(Viewer& viewer) {
  ShownImage& shown = viewer.state.shown;
  moveTo(shown, shown.entryIndex, 0, 1);
}

void lastFrame(Viewer& viewer) {
  ShownImage& shown = viewer.state.shown;
  moveTo(shown, shown.entryIndex, viewer.archive.frameCount() - 1, -1);
}

void previousType(Viewer& viewer) {
  ShownImage& shown = viewer.state.shown;
  moveTo(shown, shown.entryIndex - 1, shown.frameIndex, -1);
}

void nextType(Viewer& viewer) {
  ShownImage& shown = viewer.state.shown;
  moveTo(shown, shown.entryIndex + 1, shown.frameIndex, 1);
}

// The go-to keys leave the direction of the last move as it was, so an
// empty entry is passed over the way the user last went.
void goToType(Viewer& viewer) {
  if (const auto number = askForNumber(viewer, "Go to type number: ")) viewer.state.shown.entryIndex = *number;
}

void goToFrame(Viewer& viewer) {
  if (const auto number = askForNumber(viewer, "Go to frame number: ")) viewer.state.shown.frameIndex = *number;
}

void toggleCentreLines(Viewer& viewer) {
  viewer.state.view.centreLinesOn = !viewer.state.view.centreLinesOn;
  viewer.state.pass.redrawRequested = true;
}

void toggleSaveAreaBox(Viewer& viewer) {
  viewer.state.view.saveAreaBoxOn = !viewer.state.view.saveAreaBoxOn;
  viewer.state.pass.redrawRequested = true;
}

void pickBackground(Viewer& viewer) {
  ModalScreen screen = viewer.modalScreen();
  if (const auto colour = ColourPicker(screen, viewer.state.view.backgroundColour)) {
    viewer.state.view.backgroundColour = static_cast<std::int16_t>(*colour);
  }
}

void showFrameFacts(Viewer& viewer) {
  const ViewerState& state = viewer.state;
  const ArchiveReader& archive = viewer.archive;
  const int entry = state.shown.entryIndex;
  const int frame = state.shown.frameIndex;
  // A tag can name an entry or frame that the open archive does not have;
  // such an image is shown empty, and has no place in the file.
  const FrameFacts facts{state.archive->name,       entry,
                         archive.lastEntryIndex(),  frame,
                         archive.frameCount(),      archive.header(),
                         state.shown.frameLeft,     state.shown.frameTop,
                         archive.entryStart(entry), archive.entrySize(entry),
                         archive.frameStart(frame), archive.frameSize(frame)};
  ModalScreen screen = viewer.modalScreen();
  InfoPanel(screen, facts);
}

void chooseArchive(Viewer& viewer) {
  ModalScreen screen = viewer.modalScreen();
  const GameArchive* chosen = ArchiveMenu(screen);
  if (chosen == nullptr || chosen == viewer.state.archive) return;
  // An archive that is not there leaves the one shown as it is, with the
  // tags and the save area the user made.
  const std::string path = archivePath(*chosen);
  const auto file = viewer.files.find(path);
  if (!file || !isReadableFile(*file)) {
    showFailure(viewer, "Cannot open " + path);
    drawStatusLine(viewer);
    return;
  }
  viewer.state.archive = chosen;
}

}  // namespace qzgfx

#include "export/batch_export.h"

#include <string>

#include "export/bmp_writer.h"
#include "export/tones.h"
#include "panels/status_prompt.h"
#include "platform/colours.h"
#include "viewer/capture_file.h"
#include "viewer/exits.h"
#include "viewer/screen_numbers.h"
#include "viewer/view_area.h"

namespace qzgfx {
namespace {

constexpr int kNumberColumn = 9;

// Shows the image that was shown when V was pressed, exactly as it was.
Step endRun(Viewer& viewer) {
  ViewerState& state = viewer.state;
  drawStatusLine(viewer);
  state.batch.stop();
  state.shown.entryIndex = state.pass.previousEntryIndex;
  state.shown.frameIndex = state.pass.previousFrameIndex;
  state.shown.showStoredPosition = true;
  return state.shown.entryIndex == state.batch.loadedEntry() ? Step::DrawFrame : Step::LoadShape;
}

// Shows the next tagged image exactly as tagged; DrawFrame then hands over
// to BatchStep.
Step showNextTag(Viewer& viewer) {
  ViewerState& state = viewer.state;
  const BatchRun& run = state.batch;
  if (run.done()) {
    deleteCaptureFile();
    playSignalTone(viewer.platform);
    return endRun(viewer);
  }
  viewer.display.moveCursor(kStatusRow, kNumberColumn);
  viewer.display.printText(twoDigitNumber(run.tagNumber()));
  const TagPair& pair = state.tags.at(run.tagNumber());
  state.shown.entryIndex = pair.entryIndex;
  state.shown.frameIndex = pair.frameIndex;
  state.shown.showStoredPosition = true;
  return state.shown.entryIndex == run.loadedEntry() ? Step::DrawFrame : Step::LoadShape;
}

}  // namespace

Step startBatchExport(Viewer& viewer) {
  ViewerState& state = viewer.state;
  Display& display = viewer.display;
  if (state.tags.empty()) {
    playSignalTone(viewer.platform);
    return Step::AwaitKey;
  }
  ModalScreen screen = viewer.modalScreen();
  const auto answer = StatusPrompt(screen, "Save tagged as: ");
  if (!answer) return Quit(viewer);
  if (answer->empty()) {
    drawStatusLine(viewer);
    return Step::AwaitKey;
  }
  display.setTextColour(kForeground);
  writeStatusRow(display, kStatusRow, "Writing   /" + twoDigitNumber(state.tags.count() - 1));
  // A long name may have run on into the second row.
  writeStatusRow(display, kSecondStatusRow, "");
  state.batch.start(*answer, state.tags.count(), state.shown.entryIndex, prepareBmpHeader(viewer));
  return showNextTag(viewer);
}

Step BatchStep(Viewer& viewer) {
  ViewerState& state = viewer.state;
  BatchRun& run = state.batch;
  run.setLoadedEntry(state.shown.entryIndex);
  const std::string name = run.baseName() + twoDigitNumber(run.tagNumber()) + ".BMP";
  const BmpWrite result = writeBmpFile(viewer, run.header(), name);
  if (result != BmpWrite::Written) {
    // The run stops at the first file it cannot write, and says which.
    deleteCaptureFile();
    showWriteFailure(viewer, result, name);
    if (viewer.keys.windowClosed()) {
      run.stop();
      return Quit(viewer);
    }
    return endRun(viewer);
  }
  run.nextTag();
  return showNextTag(viewer);
}

}  // namespace qzgfx

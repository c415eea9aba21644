#include "export/batch_export.h"

#include <string>

#include "export/bmp_writer.h"
#include "export/tag_list.h"
#include "export/tones.h"
#include "panels/status_prompt.h"
#include "viewer/exits.h"
#include "viewer/view_area.h"

namespace qzgfx {
namespace {

constexpr int kNumberColumn = 9;
constexpr int kTextColour = 15;

// Shows the image that was shown when V was pressed, exactly as it was.
Step endRun(Viewer& viewer) {
  ViewerState& state = viewer.state;
  drawStatusLine(viewer);
  state.batchMode = 0;
  state.entryIndex = state.previousEntryIndex;
  state.frameIndex = state.previousFrameIndex;
  state.showStoredPosition = 1;
  return state.entryIndex == state.batch.loadedEntry ? Step::DrawFrame : Step::LoadShape;
}

// Draws the next tagged image; DrawFrame then hands over to BatchStep.
Step showNextTag(Viewer& viewer) {
  ViewerState& state = viewer.state;
  BatchRun& run = state.batch;
  if (run.tagNumber >= run.tagTotal) {
    deleteCaptureFile();
    playSignalTone(viewer.platform);
    return endRun(viewer);
  }
  viewer.display.moveCursor(kStatusRow, kNumberColumn);
  viewer.display.printText(twoDigitNumber(run.tagNumber));
  const TagPair& pair = viewer.tags.pairs[run.tagNumber];
  state.entryIndex = pair.entryIndex;
  state.frameIndex = pair.frameIndex;
  return state.entryIndex == run.loadedEntry ? Step::DrawFrame : Step::LoadShape;
}

}  // namespace

Step startBatchExport(Viewer& viewer) {
  ViewerState& state = viewer.state;
  Display& display = viewer.display;
  if (state.tagCount == 0) {
    playSignalTone(viewer.platform);
    return Step::AwaitKey;
  }
  if (!StatusPrompt(viewer, "Save tagged as: ")) return Quit(viewer);
  if (state.answer.empty()) {
    drawStatusLine(viewer);
    return Step::AwaitKey;
  }
  display.setTextColour(kTextColour);
  writeStatusRow(display, kStatusRow, "Writing   /" + twoDigitNumber(state.tagCount - 1));
  // A long name may have run on into the second row.
  writeStatusRow(display, kSecondStatusRow, "");

  BatchRun& run = state.batch;
  run.baseName = state.answer;
  state.batchMode = 1;
  run.header = prepareBmpHeader(viewer);
  run.loadedEntry = state.entryIndex;
  run.tagTotal = state.tagCount;
  run.tagNumber = 0;
  return showNextTag(viewer);
}

Step BatchStep(Viewer& viewer) {
  ViewerState& state = viewer.state;
  BatchRun& run = state.batch;
  run.loadedEntry = state.entryIndex;
  const std::string name = run.baseName + twoDigitNumber(run.tagNumber) + ".BMP";
  const BmpWrite result = writeBmpFile(viewer, run.header, name);
  if (result != BmpWrite::Written) {
    // The run stops at the first file it cannot write, and says which.
    deleteCaptureFile();
    showWriteFailure(viewer, result, name);
    if (state.key.isCloseRequest()) {
      state.batchMode = 0;
      return Quit(viewer);
    }
    return endRun(viewer);
  }
  ++run.tagNumber;
  return showNextTag(viewer);
}

}  // namespace qzgfx

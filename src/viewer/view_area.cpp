#include "viewer/view_area.h"

#include <string>

#include "platform/colours.h"
#include "viewer/exits.h"
#include "viewer/screen_numbers.h"

namespace qzgfx {
namespace {

constexpr int kTagColumn = 32;
constexpr std::size_t kSizeTextWidth = 29;

std::string paddedTo(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// The compression exit writes its number as the PC's PRINT does: a blank or
// a minus sign, the digits, and a blank.
std::string printedNumber(int value) {
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(value < 0 ? -value : value);
  text += ' ';
  return text;
}

}  // namespace

Step DrawFrame(Viewer& viewer) {
  ViewerState& state = viewer.state;
  Display& display = viewer.display;
  ArchiveReader& archive = viewer.archive;
  if (archive.loadFrame(state.shown.frameIndex) == FrameHeaderRead::UnknownCompression) {
    return endWithMessage(viewer, {"Unknown compression type:" + printedNumber(archive.header().compression)});
  }

  ShownImage& shown = state.shown;
  const ViewOptions& view = state.view;
  const GameArchive& origin = *state.archive;
  shown.frameLeft = origin.originX - archive.header().xOffset;
  shown.frameTop = origin.originY - archive.header().yOffset;
  // A frame larger than the view drew over its outline and the strip under
  // it; every drawing starts again from the view as a fresh start shows it.
  drawViewOutline(display);
  display.fillBox(kViewLeft, kViewTop, kViewRight, kViewBottom, view.backgroundColour);
  if (view.centreLinesOn) {
    // The lines cross at the archive's origin point, not at the centre of the screen.
    display.drawLine(origin.originX, kViewTop, origin.originX, kViewBottom, kForeground);
    display.drawLine(kViewLeft, origin.originY, kViewRight, origin.originY, kForeground);
  }
  if (view.saveAreaBoxOn) {
    const SaveArea& area = view.saveArea;
    display.drawBox(area.x1, area.y1, area.x2, area.y2, kSaveAreaOutline);
  }
  // A batch run keeps its progress text on the status rows.
  if (!state.batch.running()) drawStatusLine(viewer);
  archive.drawFrame(shown.frameLeft, shown.frameTop, display);
  if (state.batch.running()) return Step::BatchStep;
  viewer.platform.frameShown(shown.entryIndex, shown.frameIndex);
  return Step::AwaitKey;
}

void drawStatusLine(Viewer& viewer) {
  const ViewerState& state = viewer.state;
  const ShownImage& shown = state.shown;
  const ArchiveReader& archive = viewer.archive;
  Display& display = viewer.display;
  display.setTextColour(kForeground);
  writeStatusRow(display, kStatusRow,
                 "Type: " + std::to_string(shown.entryIndex) + "/" + std::to_string(archive.lastEntryIndex()) +
                     "  Frame: " + std::to_string(shown.frameIndex) + "/" + std::to_string(archive.frameCount() - 1));
  writeStatusRow(
      display, kSecondStatusRow,
      paddedTo("Size: " + std::to_string(archive.header().width) + "x" + std::to_string(archive.header().height),
               kSizeTextWidth) +
          "F1 for help");
  if (const auto tag = state.tags.find({shown.entryIndex, shown.frameIndex})) {
    display.setTextColour(kEmphasis);
    display.moveCursor(kStatusRow, kTagColumn);
    display.printText("Tag:" + twoDigitNumber(*tag) + "/" + twoDigitNumber(state.tags.count() - 1));
  }
}

void showFailure(Viewer& viewer, std::string_view text) {
  Display& display = viewer.display;
  viewer.keys.ringBell();
  display.setTextColour(kEmphasis);
  writeStatusRow(display, kStatusRow, text);
  writeStatusRow(display, kSecondStatusRow, "");
  viewer.keys.waitForKey();
}

void drawViewOutline(Display& display) {
  display.drawBox(0, 0, kScreenWidth - 1, kViewBottom + 1, kForeground);
  display.fillBox(0, kViewBottom + 2, kScreenWidth - 1, kViewBottom + 2, kBlack);
}

void writeStatusRow(Display& display, int row, std::string_view text) {
  display.moveCursor(row, 1);
  display.printText(paddedTo(std::string(text.substr(0, kGraphicsTextColumns)), kGraphicsTextColumns));
}

}  // namespace qzgfx

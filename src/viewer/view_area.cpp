#include "viewer/view_area.h"

#include <string>

#include "archive/frame_decoder.h"
#include "export/bmp_writer.h"
#include "export/tag_list.h"
#include "viewer/exits.h"

namespace qzgfx {
namespace {

constexpr int kLineColour = 15;
constexpr int kSaveAreaColour = 23;
constexpr int kStatusColour = 15;
constexpr int kTagColour = 12;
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
  const FrameHeaderRead read = readFrameHeader(viewer.archive, viewer.shapeFrames, state.frameCount, state.frameIndex,
                                               state.frameHeader, viewer.rowStarts);
  if (read == FrameHeaderRead::UnknownCompression) {
    // A batch run that ends here leaves no capture file behind.
    if (state.batchMode == 1) deleteCaptureFile();
    return endWithMessage(viewer, {"Unknown compression type:" + printedNumber(state.frameHeader.compression)});
  }

  state.frameLeft = state.originX - state.frameHeader.xOffset;
  state.frameTop = state.originY - state.frameHeader.yOffset;
  display.fillBox(kViewLeft, kViewTop, kViewRight, kViewBottom, state.backgroundColour);
  if (state.centreLinesOn != 0) {
    // The lines cross at the archive's origin point, not at the centre of the screen.
    display.drawLine(state.originX, kViewTop, state.originX, kViewBottom, kLineColour);
    display.drawLine(kViewLeft, state.originY, kViewRight, state.originY, kLineColour);
  }
  if (state.saveAreaBoxOn != 0) {
    const SaveArea& area = state.saveArea;
    display.drawBox(area.x1, area.y1, area.x2, area.y2, kSaveAreaColour);
  }
  // A batch run keeps its progress text on the status rows.
  if (state.batchMode != 1) drawStatusLine(viewer);
  decodeFrame(viewer.archive, state.frameHeader, viewer.rowStarts, state.frameLeft, state.frameTop, display);
  return state.batchMode == 1 ? Step::BatchStep : Step::AwaitKey;
}

void drawStatusLine(Viewer& viewer) {
  const ViewerState& state = viewer.state;
  Display& display = viewer.display;
  display.setTextColour(kStatusColour);
  writeStatusRow(display, kStatusRow,
                 "Type: " + std::to_string(state.entryIndex) + "/" + std::to_string(state.lastEntryIndex) +
                     "  Frame: " + std::to_string(state.frameIndex) + "/" + std::to_string(state.frameCount - 1));
  writeStatusRow(
      display, kSecondStatusRow,
      paddedTo("Size: " + std::to_string(state.frameHeader.width) + "x" + std::to_string(state.frameHeader.height),
               kSizeTextWidth) +
          "F1 for help");
  if (const auto tag = findTag(viewer.tags, state.tagCount, state.entryIndex, state.frameIndex)) {
    display.setTextColour(kTagColour);
    display.moveCursor(kStatusRow, kTagColumn);
    display.printText("Tag:" + twoDigitNumber(*tag) + "/" + twoDigitNumber(state.tagCount - 1));
  }
}

void writeStatusRow(Display& display, int row, std::string_view text) {
  display.moveCursor(row, 1);
  display.printText(paddedTo(std::string(text.substr(0, kGraphicsTextColumns)), kGraphicsTextColumns));
}

std::string paddedNumber(int value, int width, char fill) {
  const std::string text = std::string(static_cast<std::size_t>(width - 1), fill) + std::to_string(value);
  return text.substr(text.size() - static_cast<std::size_t>(width));
}

}  // namespace qzgfx

#include "panels/info_panel.h"

#include <string>

#include "panels/panel.h"

namespace qzgfx {
namespace {

constexpr PanelRect kInfoRect{30, 54, 288, 145};
constexpr int kFirstRow = 8;
constexpr int kTextColour = 15;
// The last text column inside the body; a longer line is cut there, so that
// closing the panel gives back the whole screen.
constexpr int kLastBodyColumn = 36;

struct InfoLine {
  int column;
  std::string text;
};

std::string n(std::int64_t value) { return std::to_string(value); }

// A tag can name an entry or frame that the open archive does not have; such
// an image is shown empty, and has no place in the file.
template <typename Table>
std::int64_t rowOf(const Table& table, int index, int rowCount) {
  return index >= 0 && index < rowCount ? table[index] : 0;
}

}  // namespace

void InfoPanel(Viewer& viewer) {
  const ViewerState& state = viewer.state;
  const FrameHeader& frame = state.frameHeader;
  const std::int64_t right = static_cast<std::int64_t>(state.frameLeft) + frame.width - 1;
  const std::int64_t bottom = static_cast<std::int64_t>(state.frameTop) + frame.height - 1;
  const int entryCount = state.lastEntryIndex + 1;
  // Each label's colon stands in column 16, each value starts in column 18.
  const InfoLine lines[] = {
      {12, "File: " + state.archiveName + ".FLX"},
      {12, "Type: " + n(state.entryIndex) + "/" + n(state.lastEntryIndex)},
      {11, "Frame: " + n(state.frameIndex) + "/" + n(state.frameCount - 1)},
      {6, "Image size: " + n(frame.width) + "x" + n(frame.height)},
      {10, "Offset: " + n(frame.xOffset) + "," + n(frame.yOffset)},
      {5, "Coordinates: " + n(state.frameLeft) + "," + n(state.frameTop) + " to " + n(right) + "," + n(bottom)},
      {8, "Type pos: " + n(rowOf(viewer.archiveIndex.starts, state.entryIndex, entryCount))},
      {7, "Type size: " + n(rowOf(viewer.archiveIndex.sizes, state.entryIndex, entryCount)) + " bytes"},
      {7, "Frame pos: " + n(rowOf(viewer.shapeFrames.starts, state.frameIndex, state.frameCount))},
      {6, "Frame size: " + n(rowOf(viewer.shapeFrames.sizes, state.frameIndex, state.frameCount)) + " bytes"},
      {5, std::string("Compression: ") + (frame.compression == 0 ? "Normal" : "RLE")},
  };

  Display& display = viewer.display;
  openPanel(viewer, kInfoRect, true);
  display.setTextColour(kTextColour);
  display.moveCursorToRow(kFirstRow);
  for (const InfoLine& line : lines) {
    display.moveCursorToColumn(line.column);
    display.printLine(std::string(line.text.substr(0, kLastBodyColumn - line.column + 1)));
  }
  waitForKey(viewer);
  closePanel(viewer, kInfoRect);
}

}  // namespace qzgfx

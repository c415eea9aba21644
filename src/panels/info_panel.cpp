#include "panels/info_panel.h"

#include <string>

#include "panels/panel.h"
#include "platform/colours.h"

namespace qzgfx {
namespace {

constexpr PanelRect kInfoRect{30, 54, 288, 145};
constexpr int kFirstRow = 8;
// The last text column inside the body; a longer line is cut there, so that
// closing the panel gives back the whole screen.
constexpr int kLastBodyColumn = 36;

struct InfoLine {
  int column;
  std::string text;
};

std::string n(std::int64_t value) { return std::to_string(value); }

}  // namespace

void InfoPanel(ModalScreen& screen, const FrameFacts& facts) {
  const FrameHeader& frame = facts.header;
  const std::int64_t right = static_cast<std::int64_t>(facts.frameLeft) + frame.width - 1;
  const std::int64_t bottom = static_cast<std::int64_t>(facts.frameTop) + frame.height - 1;
  // Each label's colon stands in column 16, each value starts in column 18.
  const InfoLine lines[] = {
      {12, "File: " + std::string(facts.archiveName) + ".FLX"},
      {12, "Type: " + n(facts.entryIndex) + "/" + n(facts.lastEntryIndex)},
      {11, "Frame: " + n(facts.frameIndex) + "/" + n(facts.frameCount - 1)},
      {6, "Image size: " + n(frame.width) + "x" + n(frame.height)},
      {10, "Offset: " + n(frame.xOffset) + "," + n(frame.yOffset)},
      {5, "Coordinates: " + n(facts.frameLeft) + "," + n(facts.frameTop) + " to " + n(right) + "," + n(bottom)},
      {8, "Type pos: " + n(facts.entryStart)},
      {7, "Type size: " + n(facts.entrySize) + " bytes"},
      {7, "Frame pos: " + n(facts.frameStart)},
      {6, "Frame size: " + n(facts.frameSize) + " bytes"},
      {5, std::string("Compression: ") + (frame.compression == 0 ? "Normal" : "RLE")},
  };

  Display& display = screen.display;
  openPanel(screen, kInfoRect, true);
  display.setTextColour(kForeground);
  display.moveCursorToRow(kFirstRow);
  for (const InfoLine& line : lines) {
    display.moveCursorToColumn(line.column);
    display.printLine(std::string(line.text.substr(0, kLastBodyColumn - line.column + 1)));
  }
  screen.keys.waitForKey();
  closePanel(screen, kInfoRect);
}

}  // namespace qzgfx

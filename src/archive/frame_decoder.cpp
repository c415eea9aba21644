#include "archive/frame_decoder.h"

namespace qzgfx {
namespace {

// Draws one run that starts at (x, y) and returns its length in pixels.
int drawRun(InputFile& archive, bool rle, int runByte, int x, int y, Display& display) {
  if (rle && runByte % 2 == 1) {
    const int length = runByte / 2;
    const int colour = archive.readByte();
    // A repeat of length 0 still colours x - 1 and x, as a line drawn backwards does.
    if (!archive.pastEnd()) display.drawLine(x, y, x + length - 1, y, colour);
    return length;
  }
  const int length = rle ? runByte / 2 : runByte;
  for (int i = 0; i < length; ++i) {
    const int colour = archive.readByte();
    if (archive.pastEnd()) break;
    display.plotPixel(x + i, y, colour);
  }
  return length;
}

}  // namespace

void decodeFrame(InputFile& archive, const FrameHeader& header, const RowStartTable& rows, int frameLeft, int frameTop,
                 Display& display) {
  const int width = header.width;
  const bool rle = header.compression == static_cast<std::int16_t>(Compression::Rle);
  for (int row = 0; row < rows.rowCount; ++row) {
    const int y = frameTop + row;
    archive.seek(rows.starts[row]);
    int column = archive.readByte();
    // A run may begin only inside the width, but is drawn in full even where it reaches past it.
    while (column < width && !archive.pastEnd()) {
      const int runByte = archive.readByte();
      if (archive.pastEnd()) break;
      column += drawRun(archive, rle, runByte, frameLeft + column, y, display);
      if (column < width) column += archive.readByte();
    }
    if (archive.pastEnd()) return;
  }
}

}  // namespace qzgfx

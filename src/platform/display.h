#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/colours.h"
#include "platform/palette.h"
#include "platform/pixel_runs.h"

namespace qzgfx {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kScreenPixels = kScreenWidth * kScreenHeight;
inline constexpr int kCellSize = 8;
inline constexpr int kTextRows = 25;
inline constexpr int kGraphicsTextColumns = 40;
inline constexpr int kTextScreenColumns = 80;
// A saved rectangle: a word of its width in bits, a word of its height, then the rows.
inline constexpr int kRegionHeaderBytes = 4;
inline constexpr int kFullScreenRegionBytes = kRegionHeaderBytes + kScreenPixels;

// StartupText is the text screen as the program found it; Text is the 80x25
// screen that the exits switch to.
enum class ScreenMode { StartupText = 0, Graphics = 1, Text = 2 };

// The 320x200 screen of palette indices with its 40x25 grid of text cells,
// and the 80x25 text screen. All drawing is done here, once, for every back
// end; the back ends only show the result.
class Display {
 public:
  Display();

  // Modes.
  void enterGraphicsMode();
  void leaveToTextMode();
  void clearScreen();
  ScreenMode mode() const { return mode_; }

  // Palette: 6-bit components, entry 0 first.
  void setPalette(std::span<const std::uint8_t, kPaletteBytes> block);
  const Palette& palette() const { return palette_; }

  // Drawing. Coordinates may lie anywhere; what is off the screen is dropped.
  void plotPixel(int x, int y, int colour);
  void drawLine(int x1, int y1, int x2, int y2, int colour);
  void drawBox(int x1, int y1, int x2, int y2, int colour);
  void fillBox(int x1, int y1, int x2, int y2, int colour);
  // Runs of pixels along row y, as the frame decoder draws them: one colour
  // each from x rightwards, or x1..x2 (either way round) in one colour.
  // Kept inline, since frames are drawn a run at a time.
  void copyRow(int x, int y, std::span<const std::uint8_t> colours);
  void fillRow(int x1, int x2, int y, int colour);
  // The rows below which the frame decoder stops.
  int height() const { return kScreenHeight; }
  std::uint8_t pixel(int x, int y) const;
  const std::array<std::uint8_t, kScreenPixels>& pixels() const { return pixels_; }

  // Saved rectangles. saveRegion fills image with the RegionImage of the
  // rectangle (corners in any order) and returns its length in bytes; image
  // must hold it. restoreRegion puts the pixels back with the top-left one at (x, y).
  int saveRegion(int x1, int y1, int x2, int y2, std::span<std::uint8_t> image) const;
  void restoreRegion(std::span<const std::uint8_t> image, int x, int y);

  // Text. Rows count from 1 to 25, columns from 1 to 40 (80 on a text screen).
  void moveCursor(int row, int column);
  void moveCursorToRow(int row);
  void moveCursorToColumn(int column);
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  void setTextColour(int colour);
  int textColour() const { return textColour_; }
  void printText(std::string_view text);
  void printLine(std::string_view text);
  void endLine();
  int textColumns() const;
  // The character code in a cell of a text screen; text screens only.
  std::uint8_t textCell(int row, int column) const;

  // Bumped on every change, so that a back end shows the screen only when it changed.
  std::uint64_t pixelRevision() const { return pixelRevision_; }
  std::uint64_t paletteRevision() const { return paletteRevision_; }

 private:
  void drawCharacter(std::uint8_t code);
  void scrollTextWindow();
  void clearTextScreen();

  ScreenMode mode_ = ScreenMode::StartupText;
  std::array<std::uint8_t, kScreenPixels> pixels_{};
  Palette palette_{};
  std::array<std::uint8_t, kTextRows * kTextScreenColumns> textScreen_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  std::uint8_t textColour_ = kForeground;
  std::uint64_t pixelRevision_ = 0;
  std::uint64_t paletteRevision_ = 0;
};

inline void Display::copyRow(int x, int y, std::span<const std::uint8_t> colours) {
  if (y < 0 || y >= kScreenHeight) return;
  const RowSpan span = copiedSpan(x, colours.size(), kScreenWidth);
  if (span.empty()) return;
  copyPixelRun(pixels_.data() + y * kScreenWidth + span.left, colours.data() + (span.left - x), span.count());
  ++pixelRevision_;
}

inline void Display::fillRow(int x1, int x2, int y, int colour) {
  if (y < 0 || y >= kScreenHeight) return;
  const RowSpan span = filledSpan(x1, x2, kScreenWidth);
  if (span.empty()) return;
  fillPixelRun(pixels_.data() + y * kScreenWidth + span.left, static_cast<std::uint8_t>(colour & 0xFF), span.count());
  ++pixelRevision_;
}

}  // namespace qzgfx

/*
 * Turns the 8-bit-row glyphs of the platform's glyph set into three demo fonts. font walks the
 * character codes in order and hands each glyph to one drawing function, which paints it on a
 * Canvas and encodes it as a frame. The plain and large styles crop to the inked columns and need
 * a fallback width for blank glyphs, while the ringed style keeps the full cell.
 */
#include <optional>

#include "demo/demo_art.h"
#include "demo/demo_canvas.h"
#include "platform/glyphs.h"

namespace qzgfx::demo {
namespace {

// Frame f of a font is the character f + 32, up to the PC's house glyph.
constexpr int kFirstCode = 32;
constexpr int kLastCode = 127;
constexpr int kSpaceWidth = 4;

// The highest bit of a row is its leftmost pixel: column 0 tests 0x80, column 7 tests 0x01.
bool inked(const Glyph& glyph, int column, int row) { return (glyph[row] & (0x80 >> column)) != 0; }

struct InkColumns {
  int first;
  int last;
};

// The columns a glyph inks, so that narrow letters get narrow frames.
std::optional<InkColumns> inkColumns(const Glyph& glyph) {
  std::optional<InkColumns> columns;
  for (int column = 0; column < kCellSize; ++column) {
    for (int row = 0; row < kCellSize; ++row) {
      if (!inked(glyph, column, row)) continue;
      if (!columns) columns = InkColumns{column, column};
      // Columns are scanned left to right, so the latest inked one is the last.
      columns->last = column;
    }
  }
  return columns;
}

// Proportional white letters, a pixel apart.
EncodedFrame plainGlyph(const Glyph& glyph) {
  const auto columns = inkColumns(glyph);
  if (!columns) return encodeFrame(Canvas(kSpaceWidth, kCellSize).image(), Compression::Normal, 0, 0);
  // Ink in columns 2 to 5 gives 5 - 2 + 2 = 5: four columns of letter and one blank column as the
  // gap.
  Canvas canvas(columns->last - columns->first + 2, kCellSize);
  for (int row = 0; row < kCellSize; ++row)
    for (int column = columns->first; column <= columns->last; ++column)
      if (inked(glyph, column, row)) canvas.plot(column - columns->first, row, kWhite);
  return encodeFrame(canvas.image(), Compression::Normal, 0, 0);
}

// Twice the size in gold that darkens downwards, with a black shadow.
EncodedFrame largeGlyph(const Glyph& glyph) {
  constexpr int kScale = 2;
  constexpr int kShadow = 2;
  const auto columns = inkColumns(glyph);
  if (!columns)
    return encodeFrame(Canvas(2 * kSpaceWidth, kScale * kCellSize + kShadow).image(), Compression::Rle, 0, 0);
  Canvas canvas((columns->last - columns->first + 1) * kScale + kShadow + 1, kScale * kCellSize + kShadow);
  // The shadow goes first, two pixels right and down, so that the gold pass covers it where they
  // overlap.
  for (const bool shadow : {true, false}) {
    const int shift = shadow ? kShadow : 0;
    for (int row = 0; row < kCellSize; ++row) {
      for (int column = columns->first; column <= columns->last; ++column) {
        if (!inked(glyph, column, row)) continue;
        const int x = (column - columns->first) * kScale + shift;
        const int y = row * kScale + shift;
        for (int dy = 0; dy < kScale; ++dy)
          for (int dx = 0; dx < kScale; ++dx)
            canvas.plot(x + dx, y + dy, shadow ? kBlack : shade(Ramp::Gold, 15 - (y + dy) * 10 / (kScale * kCellSize)));
      }
    }
  }
  return encodeFrame(canvas.image(), Compression::Rle, 0, 0);
}

// Fixed-width red letters ringed in black, readable on any ground.
EncodedFrame ringedGlyph(const Glyph& glyph) {
  // The extra pixel on each side leaves the outline room around ink that touches the cell's edge.
  Canvas canvas(kCellSize + 2, kCellSize + 2);
  for (int row = 0; row < kCellSize; ++row)
    for (int column = 0; column < kCellSize; ++column)
      if (inked(glyph, column, row)) canvas.plot(column + 1, row + 1, shade(Ramp::Red, 13 - row));
  canvas.outline(kBlack);
  return encodeFrame(canvas.image(), Compression::Rle, 0, 0);
}

EncodedShape font(EncodedFrame (*drawGlyph)(const Glyph&)) {
  EncodedShape shape;
  // Frames must be pushed in code order, since a frame's index is its code minus 32: 'A' is 65 and
  // lands in frame 33.
  for (int code = kFirstCode; code <= kLastCode; ++code) shape.frames.push_back(drawGlyph(kGlyphSet.glyphs[code]));
  return shape;
}

}  // namespace

std::vector<EncodedEntry> demoFonts() { return {font(plainGlyph), font(largeGlyph), font(ringedGlyph)}; }

}  // namespace qzgfx::demo

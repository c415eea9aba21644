/*
 * Draws a palette as a PNG of numbered colour cells and reads the colours back from such a
 * picture. Both directions use the same grid, where an entry's column is its remainder by
 * kSwatchColumns and its row the quotient. Drawing sets the label near a cell's top, and reading
 * looks only at the rows below it, so the digits never mix with the colour. The label's size and
 * margin therefore bind both halves.
 */
#include "image/palette_swatch.h"

#include "platform/glyphs.h"

namespace qzgfx {
namespace {

constexpr int kLabelMargin = 2;
constexpr int kGlyphSide = 8;
// The part of a cell that holds nothing but its colour: below the label.
constexpr int kPlainRowsFrom = kLabelMargin + kGlyphSide + 2;
constexpr RgbColour kBlack{0, 0, 0};
constexpr RgbColour kWhite{255, 255, 255};

// Black on light colours, white on dark ones.
RgbColour labelColourOn(const RgbColour& colour) {
  // The weights add up to 1000, so the threshold is a middle grey of 128 times 1000. Pure green
  // gives 149685 and a black label, pure red 76245 and a white one.
  const int brightness = 299 * colour.red + 587 * colour.green + 114 * colour.blue;
  return brightness >= 128 * 1000 ? kBlack : kWhite;
}

// x and y count from the cell's corner. Three digits reach from x 2 to 25, well inside a cell of
// 32.
bool labelled(int entry, int x, int y) {
  const std::string digits = std::to_string(entry);
  const int column = x - kLabelMargin;
  const int row = y - kLabelMargin;
  if (column < 0 || row < 0 || row >= kGlyphSide || column >= kGlyphSide * static_cast<int>(digits.size()))
    return false;
  const Glyph& glyph = kGlyphSet.glyphs[static_cast<unsigned char>(digits[column / kGlyphSide])];
  // A glyph's row is one byte whose highest bit is the leftmost pixel.
  return (glyph[row] & (0x80 >> (column % kGlyphSide))) != 0;
}

}  // namespace

std::vector<std::uint8_t> swatchPng(const PaletteColours& colours) {
  PngWriter writer(kSwatchSide, kSwatchSide, PngPixels::Rgb);
  writer.useFlatFiltering();
  std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(kSwatchSide));
  for (int y = 0; y < kSwatchSide; ++y) {
    for (int x = 0; x < kSwatchSide; ++x) {
      // The pixel at x 70, y 40 lies in column 2 of row 1: entry 18.
      const int entry = (y / kSwatchCellSize) * kSwatchColumns + x / kSwatchCellSize;
      const RgbColour& colour = colours[entry];
      const RgbColour shown =
          labelled(entry, x % kSwatchCellSize, y % kSwatchCellSize) ? labelColourOn(colour) : colour;
      row[3 * x] = shown.red;
      row[3 * x + 1] = shown.green;
      row[3 * x + 2] = shown.blue;
    }
    writer.writeRow(row);
  }
  return writer.finish();
}

bool isSwatchSized(const PngImage& png) { return png.width == kSwatchSide && png.height == kSwatchSide; }

std::optional<PaletteColours> swatchColours(const PngImage& png, std::string& problem) {
  PaletteColours colours{};
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    const int left = (entry % kSwatchColumns) * kSwatchCellSize;
    const int top = (entry / kSwatchColumns) * kSwatchCellSize;
    std::optional<RgbColour> cell;
    // The label takes rows 2 to 9; reading starts at row 12 and runs to the cell's last row, 31.
    for (int y = top + kPlainRowsFrom; y < top + kSwatchCellSize; ++y) {
      for (int x = left; x < left + kSwatchCellSize; ++x) {
        const std::size_t pixel = static_cast<std::size_t>(y) * png.width + x;
        RgbColour colour;
        bool opaque = true;
        if (png.indexed) {
          const int index = png.pixels[pixel];
          // An index past the palette's end counts as not opaque, and testing it first keeps both
          // lookups in range.
          opaque = index < static_cast<int>(png.palette.size()) && png.paletteAlpha[index] == 255;
          if (opaque) colour = png.palette[index];
        } else {
          // Pictures without a palette are read as four bytes a pixel.
          const std::uint8_t* rgba = png.pixels.data() + 4 * pixel;
          opaque = rgba[3] == 255;
          colour = {rgba[0], rgba[1], rgba[2]};
        }
        if (!opaque) {
          problem = "is a swatch whose cell " + std::to_string(entry) + " is not opaque at (" + std::to_string(x) +
                    ", " + std::to_string(y) + ")";
          return std::nullopt;
        }
        // One differing pixel refuses the whole swatch, so a stray brush stroke is reported
        // instead of one colour being picked.
        if (cell && !(*cell == colour)) {
          problem = "is a swatch whose cell " + std::to_string(entry) + " holds more than one colour below its label";
          return std::nullopt;
        }
        cell = colour;
      }
    }
    // Set by now, since each cell has 20 rows of 32 pixels to read.
    colours[entry] = *cell;
  }
  return colours;
}

}  // namespace qzgfx

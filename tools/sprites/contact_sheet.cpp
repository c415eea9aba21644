/*
 * Lays out the frames of an archive on shelves and writes them as one PNG. layOut reads the frame
 * headers to place the cells, because the PNG needs its width and height before its first row;
 * drawShelf then reads the frames again and draws them into a picture one shelf high. Both passes
 * go through the same ArchiveReader, whose loaded shape and frame change with each load, so a
 * shape must be loaded before its frames.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/game_archives.h"
#include "frame_capture.h"
#include "game_sources.h"
#include "image/png_files.h"
#include "platform/binary_file.h"
#include "platform/glyphs.h"

namespace qzgfx {
namespace {

// A limit for wrapping, not for the sheet: a single wider frame still makes the sheet wider.
constexpr int kSheetWidth = 1600;
constexpr int kMargin = 8;
constexpr int kCellGap = 8;
constexpr int kLabelGap = 2;
constexpr int kCheckerSize = 8;
constexpr RgbColour kBackground{40, 42, 54};
constexpr RgbColour kLabelColour{230, 230, 230};
constexpr std::array<RgbColour, 2> kChecker{RgbColour{204, 204, 204}, RgbColour{153, 153, 153}};

// Where one frame goes on its shelf; left counts from the sheet's edge, and the frame's top is the
// shelf's top.
struct Cell {
  int entry = 0;
  int frame = 0;
  int width = 0;   // of the frame
  int height = 0;  // of the rows the decoder draws
  int left = 0;
  std::string label;
  // The wider of frame and label, so that labels of narrow frames do not run into the next cell.
  // With 8-pixel glyphs, a frame 10 wide labelled "12:3" takes 32.
  int cellWidth() const { return std::max(width, static_cast<int>(label.size()) * kCellSize); }
  int cellHeight() const { return height + kLabelGap + kCellSize; }
};

struct Shelf {
  std::vector<Cell> cells;
  int height = 0;
};

// One row of frames of the sheet, in 8-bit RGB.
class ShelfPicture {
 public:
  // Three bytes a pixel, filled with the background first, since drawing touches just the frames
  // and the set pixels of labels.
  ShelfPicture(int width, int height) : width_(width), pixels_(3 * static_cast<std::size_t>(width) * height) {
    for (std::size_t at = 0; at < pixels_.size(); at += 3) put(at, kBackground);
  }

  // There is no bounds check: x and y must lie inside the picture, which layOut's sheet width and
  // shelf heights provide for.
  void plot(int x, int y, const RgbColour& colour) { put(3 * (static_cast<std::size_t>(y) * width_ + x), colour); }

  void drawText(int left, int top, std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
      // The cast keeps a negative char from becoming a negative index.
      const Glyph& glyph = kGlyphSet.glyphs[static_cast<std::uint8_t>(text[at])];
      for (int row = 0; row < kCellSize; ++row)
        for (int column = 0; column < kCellSize; ++column)
          if ((glyph[row] & (0x80 >> column)) != 0)
            plot(left + static_cast<int>(at) * kCellSize + column, top + row, kLabelColour);
    }
  }

  // A view into pixels_, valid while this picture lives.
  std::span<const std::uint8_t> row(int y) const {
    return {pixels_.data() + 3 * static_cast<std::size_t>(y) * width_, 3 * static_cast<std::size_t>(width_)};
  }

 private:
  void put(std::size_t at, const RgbColour& colour) {
    pixels_[at] = colour.red;
    pixels_[at + 1] = colour.green;
    pixels_[at + 2] = colour.blue;
  }

  int width_;
  std::vector<std::uint8_t> pixels_;
};

// Reads every frame's size and lays the frames out; no frame is drawn yet.
std::vector<Shelf> layOut(ArchiveReader& reader, int& sheetWidth, int& entriesDrawn) {
  // Starts with one empty shelf so that back() is valid from the first frame on.
  std::vector<Shelf> shelves(1);
  sheetWidth = 2 * kMargin;
  entriesDrawn = 0;
  int right = kMargin;
  for (int entry = 0; entry < reader.entryCount(); ++entry) {
    if (reader.isEmpty(entry)) continue;
    bool drawn = false;
    const int frames = reader.loadShape(entry);
    for (int frame = 0; frame < frames; ++frame) {
      if (reader.loadFrame(frame) != FrameHeaderRead::Read) continue;
      Cell cell{entry,
                frame,
                reader.header().width,
                drawnRows(reader.header(), reader.rows()),
                0,
                std::to_string(entry) + ":" + std::to_string(frame)};
      if (cell.width <= 0 || cell.height <= 0) continue;
      drawn = true;
      // Wraps when the cell would pass 1592, but not on an empty shelf: a frame too wide for any
      // shelf gets one to itself instead of leaving an empty one behind.
      if (!shelves.back().cells.empty() && right + cell.cellWidth() > kSheetWidth - kMargin) {
        shelves.emplace_back();
        right = kMargin;
      }
      cell.left = right;
      right += cell.cellWidth() + kCellGap;
      // right already includes the gap after the cell, which is swapped for the margin: one cell
      // 32 wide gives right = 48 and a sheet of 48 - 8 + 8 = 48.
      sheetWidth = std::max(sheetWidth, right - kCellGap + kMargin);
      shelves.back().height = std::max(shelves.back().height, cell.cellHeight());
      shelves.back().cells.push_back(std::move(cell));
    }
    entriesDrawn += drawn ? 1 : 0;
  }
  return shelves;
}

// loadedEntry is the entry whose frame table the reader holds, carried from shelf to shelf.
void drawShelf(const Shelf& shelf, ArchiveReader& reader, const std::array<RgbColour, kPaletteEntries>& colours,
               ShelfPicture& picture, int& loadedEntry, Progress& progress) {
  for (const Cell& cell : shelf.cells) {
    // Cells come in entry order and an entry may run on to the next shelf, so its frame table is
    // read again just when the entry changes. That change is also what marks the entry before it
    // as done.
    if (cell.entry != loadedEntry) {
      if (loadedEntry >= 0) progress.entryDone();
      reader.loadShape(cell.entry);
      loadedEntry = cell.entry;
    }
    reader.loadFrame(cell.frame);
    const FrameImage frame = captureFrame(reader.file(), reader.header(), reader.rows());
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const int pixel = frame.at(x, y);
        picture.plot(
            cell.left + x, y,
            pixel == FrameImage::kTransparent ? kChecker[(x / kCheckerSize + y / kCheckerSize) % 2] : colours[pixel]);
      }
    }
    picture.drawText(cell.left, frame.height + kLabelGap, cell.label);
  }
}

}  // namespace

int writeContactSheet(const SheetRequest& request, Progress& progress, std::ostream& errors) {
  const std::optional<Palette> palette = findPalette(request.gameFolder, errors);
  if (!palette) return 1;
  const auto path = findArchive(request.gameFolder, request.archive, errors);
  if (!path) return 1;
  ArchiveReader reader;
  if (!reader.open(*path)) {
    errors << "qzgfx-sprites: cannot read " << path->string() << '\n';
    return 1;
  }
  int sheetWidth = 0;
  int entriesDrawn = 0;
  const std::vector<Shelf> shelves = layOut(reader, sheetWidth, entriesDrawn);
  if (entriesDrawn == 0) {
    errors << "qzgfx-sprites: " << archivePath(request.archive) << " holds no frame to show\n";
    return 1;
  }
  // Each shelf adds a gap below it, but the last has the margin there instead, so one gap is taken
  // off. Shelves 50 and 30 high give 8 + 58 + 38 = 104.
  int sheetHeight = 2 * kMargin - kCellGap;
  for (const Shelf& shelf : shelves) sheetHeight += shelf.height + kCellGap;

  progress.start(entriesDrawn);
  const auto colours = widenedPalette(*palette);
  // No entry yet, so the first cell loads its shape even though layOut left another one in the
  // reader.
  int loadedEntry = -1;
  PngWriter writer(sheetWidth, sheetHeight, PngPixels::Rgb);
  const ShelfPicture margin(sheetWidth, kMargin);
  for (int y = 0; y < kMargin; ++y) writer.writeRow(margin.row(y));
  for (std::size_t at = 0; at < shelves.size(); ++at) {
    const bool last = at + 1 == shelves.size();
    ShelfPicture picture(sheetWidth, shelves[at].height + (last ? kMargin : kCellGap));
    drawShelf(shelves[at], reader, colours, picture, loadedEntry, progress);
    for (int y = 0; y < shelves[at].height + (last ? kMargin : kCellGap); ++y) writer.writeRow(picture.row(y));
  }
  // drawShelf reports an entry when the next one begins, so the last is reported here and the
  // total comes to entriesDrawn.
  progress.entryDone();
  const std::vector<std::uint8_t> file = writer.finish();
  // An empty result from the writer counts as a failure, and the output path is not touched before
  // the whole picture exists.
  if (file.empty() || !writeWholeFile(request.output, file)) {
    errors << "qzgfx-sprites: cannot write " << request.output.string() << '\n';
    return 1;
  }
  progress.report("contact sheet of " + archivePath(request.archive) + " written to " + request.output.string() + " (" +
                  std::to_string(sheetWidth) + "x" + std::to_string(sheetHeight) + ")");
  return 0;
}

}  // namespace qzgfx

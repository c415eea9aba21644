#include "sprites/contact_sheet.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/game_archives.h"
#include "common/command_line.h"
#include "common/utf8_paths.h"
#include "image/png_files.h"
#include "platform/glyphs.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/output_folder.h"
#include "platform/stop_request.h"
#include "sprites/archive_damage.h"
#include "sprites/export_output.h"
#include "sprites/frame_capture.h"
#include "sprites/game_sources.h"
#include "sprites/ordered_jobs.h"

namespace qzgfx::sprites {
namespace {

constexpr int kPageWidth = 1600;
constexpr int kPageHeight = 2400;
// A frame wider than this widens its page no further: past it, it is cut,
// so that a few damaged frames cannot make every row as wide as a frame can be.
constexpr int kWidestCell = 4096;
constexpr int kMargin = 8;
constexpr int kCellGap = 8;
constexpr int kLabelGap = 2;
// In frame pixels, so that the squares stand on the frame's pixel grid at any scale.
constexpr int kCheckerSize = 8;
constexpr RgbColour kBackground{40, 42, 54};
constexpr RgbColour kLabelColour{230, 230, 230};
// The squares behind a frame: light ones, or dark ones for a frame whose
// colours lie nearer the light ones, so that its gaps show whatever colours
// it uses.
using Checker = std::array<RgbColour, 2>;
constexpr Checker kLightChecker{RgbColour{204, 204, 204}, RgbColour{153, 153, 153}};
constexpr Checker kDarkChecker{RgbColour{96, 96, 96}, RgbColour{64, 64, 64}};

using Colours = std::array<RgbColour, kPaletteEntries>;

struct Cell {
  int entry = 0;
  int frame = 0;
  int columns = 0;  // of the frame, as many as are shown
  int rows = 0;     // the rows the decoder draws
  int left = 0;
  // How many frames show this frame's record, itself among them.
  int frames = 1;
  std::string label;
  int cellWidth(int scale) const { return std::max(columns * scale, static_cast<int>(label.size()) * kCellSize); }
  int cellHeight(int scale) const { return rows * scale + kLabelGap + kCellSize; }
};

struct Shelf {
  std::vector<Cell> cells;
  int width = 0;  // from the page's left edge to its last cell's right edge
  int height = 0;
};

struct Page {
  std::vector<Shelf> shelves;
  int width = 0;
  int height = 0;
  // The entries whose last frame is on this page.
  int entriesEnded = 0;
};

// A colour as a page holds it: its RGB, and its entry in the page's palette
// where the page has one.
struct PageColour {
  RgbColour rgb;
  std::uint8_t entry = 0;
};

// The colours a page is drawn in. A page that shows no more colours than a
// PNG's palette holds, as most do, is written as indices into a palette of
// them: a third of the bytes of RGB to compress, which the run-length
// compression of indices takes in a fraction of the time. Others are RGB.
class PageColours {
 public:
  PageColours(const PictureIndices& used, const Colours& colours) {
    background_ = add(kBackground);
    label_ = add(kLabelColour);
    for (int side = 0; side < 2; ++side) {
      light_[side] = add(kLightChecker[side]);
      dark_[side] = add(kDarkChecker[side]);
    }
    for (int index = 0; index < kPaletteEntries; ++index)
      if (used.used[index]) entries_[index] = add(colours[index]);
    indexed_ = palette_.size() <= kPaletteEntries;
  }

  bool indexed() const { return indexed_; }
  int entryCount() const { return static_cast<int>(std::min<std::size_t>(palette_.size(), kPaletteEntries)); }
  // The palette, where the page is indexed.
  std::array<RgbColour, kPaletteEntries> palette() const {
    std::array<RgbColour, kPaletteEntries> palette{};
    std::copy_n(palette_.begin(), entryCount(), palette.begin());
    return palette;
  }

  const PageColour& background() const { return background_; }
  const PageColour& label() const { return label_; }
  const PageColour& checker(bool dark, int square) const { return dark ? dark_[square] : light_[square]; }
  // The colour of a game palette entry that the page uses.
  const PageColour& entry(int index) const { return entries_[index]; }

 private:
  // A colour met twice, as a game palette may hold one, takes one entry.
  PageColour add(const RgbColour& colour) {
    const auto [known, isNew] = entryOf_.try_emplace(colour.red << 16 | colour.green << 8 | colour.blue,
                                                     static_cast<std::uint8_t>(palette_.size()));
    if (isNew) palette_.push_back(colour);
    return {colour, known->second};
  }

  std::vector<RgbColour> palette_;
  std::unordered_map<std::uint32_t, std::uint8_t> entryOf_;
  bool indexed_ = false;
  PageColour background_;
  PageColour label_;
  std::array<PageColour, 2> light_;
  std::array<PageColour, 2> dark_;
  std::array<PageColour, kPaletteEntries> entries_;
};

// One row of frames of a page, in its palette's indices or in 8-bit RGB.
class ShelfPicture {
 public:
  ShelfPicture(int width, int height, const PageColours& colours)
      : width_(width),
        pixelBytes_(colours.indexed() ? 1 : 3),
        pixels_(pixelBytes_ * static_cast<std::size_t>(width) * height) {
    for (std::size_t at = 0; at < pixels_.size(); at += pixelBytes_) put(at, colours.background());
  }

  void fill(int x, int y, int size, const PageColour& colour) {
    for (int row = y; row < y + size; ++row)
      for (int column = x; column < x + size; ++column)
        put(pixelBytes_ * (static_cast<std::size_t>(row) * width_ + column), colour);
  }

  void drawText(int left, int top, std::string_view text, const PageColour& colour) {
    for (std::size_t at = 0; at < text.size(); ++at) {
      const Glyph& glyph = kGlyphSet.glyphs[static_cast<std::uint8_t>(text[at])];
      for (int row = 0; row < kCellSize; ++row)
        for (int column = 0; column < kCellSize; ++column)
          if ((glyph[row] & (0x80 >> column)) != 0)
            fill(left + static_cast<int>(at) * kCellSize + column, top + row, 1, colour);
    }
  }

  std::span<const std::uint8_t> row(int y) const {
    const std::size_t rowBytes = pixelBytes_ * static_cast<std::size_t>(width_);
    return {pixels_.data() + rowBytes * y, rowBytes};
  }

 private:
  void put(std::size_t at, const PageColour& colour) {
    if (pixelBytes_ == 1) {
      pixels_[at] = colour.entry;
      return;
    }
    pixels_[at] = colour.rgb.red;
    pixels_[at + 1] = colour.rgb.green;
    pixels_[at + 2] = colour.rgb.blue;
  }

  int width_;
  std::size_t pixelBytes_;
  std::vector<std::uint8_t> pixels_;
};

int difference(const RgbColour& a, const RgbColour& b) {
  return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

// Whether the frame's pixels stand further apart from the dark squares than from the light ones.
bool onDarkSquares(const FrameImage& frame, const Colours& colours) {
  std::array<int, kPaletteEntries> uses{};
  for (const int pixel : frame.pixels)
    if (pixel != FrameImage::kTransparent) ++uses[pixel];
  auto apart = [&](const Checker& checker) {
    std::int64_t sum = 0;
    for (int index = 0; index < kPaletteEntries; ++index)
      sum += std::int64_t{uses[index]} *
             std::min(difference(colours[index], checker[0]), difference(colours[index], checker[1]));
    return sum;
  };
  return apart(kDarkChecker) > apart(kLightChecker);
}

// One cell for each frame record that draws anything, in entry order, a
// record that several frames share once, and an entry that shares another's
// shape in its cells.
std::vector<Cell> cellsOf(ArchiveReader& reader) {
  std::vector<Cell> cells;
  std::unordered_map<std::uint64_t, std::size_t> cellOfRecord;
  // The cells of each shape's frames, by where the shape starts.
  std::unordered_map<FilePosition, std::vector<std::size_t>> cellsOfShape;
  for (int entry = 0; entry < reader.entryCount(); ++entry) {
    if (reader.isEmpty(entry)) continue;
    const auto [shape, isNew] = cellsOfShape.try_emplace(reader.entryStart(entry));
    if (!isNew) {
      for (const std::size_t cell : shape->second) ++cells[cell].frames;
      continue;
    }
    const int frames = reader.loadShape(entry);
    for (int frame = 0; frame < frames; ++frame) {
      if (reader.loadFrame(frame) != FrameHeaderRead::Read) continue;
      const Cell cell{entry, frame, reader.header().width, drawnRows(reader.header(), reader.rows()), 0, 1, {}};
      if (cell.columns <= 0 || cell.rows <= 0) continue;
      const std::uint64_t record =
          (static_cast<std::uint64_t>(static_cast<std::uint32_t>(reader.frameStart(frame))) << 32) |
          static_cast<std::uint32_t>(reader.frameSize(frame));
      const auto [known, isNewRecord] = cellOfRecord.try_emplace(record, cells.size());
      if (isNewRecord) {
        cells.push_back(cell);
      } else {
        ++cells[known->second].frames;
      }
      shape->second.push_back(known->second);
    }
  }
  return cells;
}

// Lays the cells out in rows about the page's width; no frame is drawn yet.
std::vector<Shelf> layOut(std::vector<Cell> cells, int scale) {
  std::vector<Shelf> shelves(1);
  int right = kMargin;
  const int widestColumns = kWidestCell / scale;
  for (Cell& cell : cells) {
    cell.label = std::to_string(cell.entry) + ":" + std::to_string(cell.frame);
    if (cell.frames > 1) cell.label += " +" + std::to_string(cell.frames - 1);
    if (cell.columns > widestColumns) {
      cell.label += ", its first " + std::to_string(widestColumns) + " of " + std::to_string(cell.columns) + " columns";
      cell.columns = widestColumns;
    }
    if (!shelves.back().cells.empty() && right + cell.cellWidth(scale) > kPageWidth - kMargin) {
      shelves.emplace_back();
      right = kMargin;
    }
    cell.left = right;
    right += cell.cellWidth(scale) + kCellGap;
    Shelf& shelf = shelves.back();
    shelf.width = right - kCellGap;
    shelf.height = std::max(shelf.height, cell.cellHeight(scale));
    shelf.cells.push_back(std::move(cell));
  }
  return shelves;
}

// Puts the rows on pages of about the page's height, each holding at least one.
std::vector<Page> paginate(std::vector<Shelf> shelves) {
  std::vector<Page> pages;
  for (Shelf& shelf : shelves) {
    if (pages.empty() || pages.back().height + kCellGap + shelf.height + kMargin > kPageHeight) {
      pages.emplace_back();
      pages.back().height = kMargin - kCellGap;
    }
    Page& page = pages.back();
    page.height += kCellGap + shelf.height;
    page.width = std::max(page.width, shelf.width + kMargin);
    page.shelves.push_back(std::move(shelf));
  }
  for (std::size_t at = 0; at < pages.size(); ++at) {
    pages[at].height += kMargin;
    const Cell* previous = nullptr;
    for (const Shelf& shelf : pages[at].shelves)
      for (const Cell& cell : shelf.cells) {
        if (previous != nullptr && cell.entry != previous->entry) ++pages[at].entriesEnded;
        previous = &cell;
      }
    // The page's last entry ends here unless the next page goes on with it.
    const bool goesOn = at + 1 < pages.size() && pages[at + 1].shelves.front().cells.front().entry == previous->entry;
    if (!goesOn) ++pages[at].entriesEnded;
  }
  return pages;
}

std::filesystem::path pageName(const std::filesystem::path& output, std::size_t page, std::size_t pages) {
  if (pages == 1) return output;
  char number[16];
  std::snprintf(number, sizeof number, "-%03zu", page + 1);
  return output.parent_path() / pathFromUtf8(utf8Name(output.stem()) + number + utf8Name(output.extension()));
}

// The frame of a cell as the sheet shows it: its own rectangle.
FramePicture cellPicture(const Cell& cell, ArchiveReader& reader, int& loadedEntry) {
  if (cell.entry != loadedEntry) {
    reader.loadShape(cell.entry);
    loadedEntry = cell.entry;
  }
  reader.loadFrame(cell.frame);
  return captureFrame(reader.file(), reader.header(), reader.rows());
}

// The colours of the frames on a page.
PageColours coloursOfPage(const Page& page, ArchiveReader& reader, const Colours& colours) {
  PictureIndices used;
  int loadedEntry = -1;
  for (const Shelf& shelf : page.shelves)
    for (const Cell& cell : shelf.cells) used.add(cellPicture(cell, reader, loadedEntry).image);
  return PageColours(used, colours);
}

// loadedEntry is the entry whose frame table the reader holds, carried from shelf to shelf.
void drawShelf(const Shelf& shelf, int scale, ArchiveReader& reader, const Colours& colours,
               const PageColours& pageColours, ShelfPicture& picture, int& loadedEntry) {
  for (const Cell& cell : shelf.cells) {
    const FramePicture drawn = cellPicture(cell, reader, loadedEntry);
    const FrameImage& frame = drawn.image;
    const bool dark = onDarkSquares(frame, colours);
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < cell.columns; ++x) {
        const int pixel = frame.at(x - drawn.left, y);
        const PageColour& colour = pixel == FrameImage::kTransparent
                                       ? pageColours.checker(dark, (x / kCheckerSize + y / kCheckerSize) % 2)
                                       : pageColours.entry(pixel);
        picture.fill(cell.left + x * scale, y * scale, scale, colour);
      }
    }
    picture.drawText(cell.left, frame.height * scale + kLabelGap, cell.label, pageColours.label());
  }
}

// A page as a PNG, drawn a row of frames at a time.
std::vector<std::uint8_t> pagePng(const Page& page, int scale, ArchiveReader& reader, const Colours& colours) {
  const PageColours pageColours = coloursOfPage(page, reader, colours);
  const std::array<RgbColour, kPaletteEntries> palette = pageColours.palette();
  PngWriter writer(page.width, page.height, pageColours.indexed() ? PngPixels::Indexed : PngPixels::Rgb, &palette,
                   std::nullopt, pageColours.entryCount());
  if (pageColours.indexed()) {
    writer.useUpWhereFewerRuns();
  } else {
    writer.useFlatFiltering();
  }
  const ShelfPicture margin(page.width, kMargin, pageColours);
  for (int y = 0; y < kMargin; ++y) writer.writeRow(margin.row(y));
  int loadedEntry = -1;
  for (std::size_t at = 0; at < page.shelves.size(); ++at) {
    const int below = at + 1 == page.shelves.size() ? kMargin : kCellGap;
    ShelfPicture picture(page.width, page.shelves[at].height + below, pageColours);
    drawShelf(page.shelves[at], scale, reader, colours, pageColours, picture, loadedEntry);
    for (int y = 0; y < page.shelves[at].height + below; ++y) writer.writeRow(picture.row(y));
  }
  return writer.finish();
}

}  // namespace

int writeContactSheet(const SheetRequest& request, Progress& progress, std::ostream& errors) {
  const std::optional<Palette> palette = findPalette(request.gameFolder, errors);
  if (!palette) return 1;
  ArchiveReader reader;
  const auto opened = openArchive(request.gameFolder, request.archive, reader, errors);
  if (!opened) return 1;
  std::vector<Cell> cells = cellsOf(reader);
  if (cells.empty()) {
    errors << "qzgfx-sprites: " << opened->fileName << " holds no frame to show\n";
    return 1;
  }
  int entriesDrawn = 0;
  for (std::size_t at = 0; at < cells.size(); ++at) entriesDrawn += at == 0 || cells[at].entry != cells[at - 1].entry;
  const std::vector<Page> pages = paginate(layOut(std::move(cells), request.scale));
  if (pages.size() > 1 && request.output == kStandardOutputName) {
    errors << "qzgfx-sprites: the contact sheet of " << opened->fileName << " takes " << pages.size()
           << " pages, and standard output holds one; give a file name\n";
    return 1;
  }

  progress.start(entriesDrawn);
  const Colours colours = widenedPalette(*palette);
  ExportOutput output(errors);
  const bool toStandardOutput = request.output == kStandardOutputName;
  const bool written = output.keepIf([&] {
    std::optional<OutputPlace> place;
    if (!toStandardOutput) {
      const auto folder = OutputFolder::open(request.output.parent_path(), false);
      if (!folder) return output.cannotWrite(outputName(utf8Name(request.output)));
      const std::string mark = utf8Name(request.output.stem()) + ".sheet-unfinished";
      if (folder->standing(mark) != OutputFolder::Standing::Nothing)
        errors << "qzgfx-sprites: " << utf8Name(folder->pathOf(mark))
               << ": a contact sheet that was stopped before it was done left its pages partly written; they are "
                  "written again\n";
      place = output.mark(folder, mark);
      if (!place) return false;
    }
    OrderedJobs<ArchiveReader, std::optional<std::filesystem::path>> workers(
        request.jobs, [&](ArchiveReader& own) { openForWorker(own, reader, opened->fileName); });
    // Each page comes back as the name it could not be written under, or as nothing.
    std::size_t taken = 0;
    auto takePage = [&] {
      const std::optional<std::filesystem::path> notWritten = workers.takeOldest();
      if (stopRequested()) return false;
      if (notWritten) return output.cannotWrite(outputName(notWritten->string()));
      const int entriesEnded = pages[taken++].entriesEnded;
      for (int entry = 0; entry < entriesEnded; ++entry) progress.entryDone();
      return true;
    };
    for (std::size_t at = 0; at < pages.size(); ++at) {
      if (stopRequested()) return false;
      while (workers.full())
        if (!takePage()) return false;
      const std::filesystem::path name = pageName(request.output, at, pages.size());
      workers.add([&, at, name](ArchiveReader& own) -> std::optional<std::filesystem::path> {
        if (stopRequested()) return name;
        const std::vector<std::uint8_t> file = pagePng(pages[at], request.scale, own, colours);
        const bool pageWritten = !file.empty() && (place ? output.write(*place, utf8Name(name.filename()), file)
                                                         : writeWholeFile(name, file, StreamTarget::Written));
        if (!pageWritten) return name;
        return std::nullopt;
      });
    }
    while (!workers.empty())
      if (!takePage()) return false;
    return true;
  });
  if (!written) return 1;
  const std::string where = pages.size() == 1
                                ? outputName(utf8Name(request.output)) + " (" + std::to_string(pages[0].width) + "x" +
                                      std::to_string(pages[0].height) + ")"
                                : outputName(utf8Name(pageName(request.output, 0, pages.size()))) + " to " +
                                      outputName(utf8Name(pageName(request.output, pages.size() - 1, pages.size()))) +
                                      " (" + std::to_string(pages.size()) + " pages)";
  std::string line = "contact sheet of " + opened->fileName + " written to " + where;
  if (opened->damaged) line += "; the archive is damaged (" + findDamage(reader).summary() + ")";
  progress.report(line);
  return opened->damaged ? kDamagedArchive : 0;
}

}  // namespace qzgfx::sprites

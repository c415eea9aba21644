/*
 * Gathers the frames of the archive entries asked for into PNG pages, with a JSON beside each page
 * that tells where its frames lie. writeAtlas opens the archives and counts the entries, then runs
 * the atlas's find, fitsOnPages and write in that order. find has workers measure frames and turns
 * their results, in entry order, into boxes and listed frames; write packs the boxes and has
 * workers draw the pages. The pixels are not kept between the two, so a frame that is drawn is
 * decoded again for its page. Workers run const methods and hand back results, and the lists are
 * changed on the calling thread.
 */
#include "sprites/sprite_atlas.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <tuple>
#include <unordered_map>

#include "archive/archive_reader.h"
#include "archive/game_archives.h"
#include "common/command_line.h"
#include "common/utf8_paths.h"
#include "image/png_files.h"
#include "platform/input_file.h"
#include "sprites/archive_damage.h"
#include "sprites/atlas_json.h"
#include "sprites/atlas_packing.h"
#include "sprites/entry_canvas.h"
#include "sprites/export_output.h"
#include "sprites/game_sources.h"
#include "sprites/ordered_jobs.h"

namespace qzgfx::sprites {
namespace {

constexpr int kMilliseconds = 1000;
// Negative, so it cannot be taken for a palette index, of which 0 is one; the page buffer is 16
// bits signed to have room for it.
constexpr std::int16_t kGap = -1;

using Colours = std::array<RgbColour, kPaletteEntries>;
// A reader of each archive asked for, on a worker.
using ArchiveFiles = std::array<InputFile, kGameArchives.size()>;

// The place of an archive in the list of these is the archive number used throughout, also as the
// index into ArchiveFiles.
struct SourceArchive {
  std::string name;
  ArchiveReader reader;
  OpenedArchive opened;
};

// One frame's picture in a box of a page: the part of the picture shown
// (all of it, or what it draws), and where that part stands in the box, in
// the page's pixels.
struct BoxCell {
  std::size_t archive = 0;
  EntryFrame frame;
  // In the frame's own pixels, before scaling, with right and bottom exclusive.
  Rectangle crop;
  int x = 0;
  int y = 0;
};

// The indices are those its pictures may use, from which transparentIndex finds one left free for
// the gaps.
struct BoxContent {
  std::vector<BoxCell> cells;
  PictureIndices indices;
};

// A frame as the pages list it: its box, where it lies in the box, and
// what the JSON says of it beside that.
struct ListedFrame {
  // The number addBox gave, an index into boxes_ and the lists beside it.
  std::size_t box = 0;
  int boxX = 0;
  int boxY = 0;
  // The x and y of its frame stay 0 until pageText adds the place of the box on its page.
  AtlasFrameEntry entry;
};

struct ListedEntry {
  std::string name;
  std::vector<ListedFrame> frames;
};

// What a worker found of a frame record: the part of its picture that draws.
struct RecordFound {
  // Its pixels are cleared before the worker returns it; the size and place remain.
  FramePicture picture;
  Rectangle drawn;
  PictureIndices indices;
};

// What a worker found of an entry: its new records, or for cells the
// canvas its frames stand on and each frame's place on it.
struct EntryFound {
  // One for each of the work's newRecords, in the same order, which listFrames counts on.
  std::vector<RecordFound> records;
  EntryCanvas canvas;
  // One for each frame, empty ones included, so that a frame number indexes it.
  std::vector<Rectangle> places;
};

// The work of one entry handed to a worker.
struct EntryWork {
  std::size_t archive = 0;
  int entry = 0;
  std::vector<EntryFrame> frames;
  // The frames whose records are new, for pictures trimmed to what they draw.
  std::vector<std::size_t> newRecords;
  // True for the first entry met with a shape; with uniform cells the worker measures no other.
  bool newShape = false;
};

// Entry 5, frame 2 of QZSHAPES gives "QZSHAPES/0005_02". Frames count from 0, and snprintf cuts a
// longer name short instead of running past the buffer.
std::string frameName(const std::string& archive, int entry, std::size_t frame) {
  char name[48];
  std::snprintf(name, sizeof name, "%s/%04d_%02zu", archive.c_str(), entry, frame);
  return name;
}

std::string entryName(const std::string& archive, int entry) {
  char name[40];
  std::snprintf(name, sizeof name, "%s/%04d", archive.c_str(), entry);
  return name;
}

// The rectangle of a picture's pixels that draw anything, or an empty one.
Rectangle drawnPart(const FrameImage& image) {
  // Starts inside out, so that the first drawn pixel sets all four sides: in a 10x8 image it is
  // {10, 8, 0, 0}, and a pixel at (3, 2) makes it {3, 2, 4, 3}.
  Rectangle drawn{image.width, image.height, 0, 0};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      if (image.at(x, y) == FrameImage::kTransparent) continue;
      drawn = {std::min(drawn.left, x), std::min(drawn.top, y), std::max(drawn.right, x + 1),
               std::max(drawn.bottom, y + 1)};
    }
  // With no pixel drawn the sides are still inside out, so a plain empty rectangle is returned
  // instead.
  return drawn.empty() ? Rectangle{} : drawn;
}

// The extension replaces that of the output. For atlas.png a single page is atlas.png, while three
// are atlas-1.png to atlas-3.png, numbered from 1 although page counts from 0.
std::filesystem::path pageName(const std::filesystem::path& output, std::size_t page, std::size_t pages,
                               const char* extension) {
  const std::string stem = utf8Name(output.stem());
  if (pages == 1) return output.parent_path() / pathFromUtf8(stem + extension);
  return output.parent_path() / pathFromUtf8(stem + "-" + std::to_string(page + 1) + extension);
}

class Atlas {
 public:
  // Everything but the palette is kept by reference and must outlive the atlas.
  Atlas(std::vector<SourceArchive>& sources, const Palette& palette, const AtlasRequest& request, ExportOutput& output,
        Progress& progress, std::ostream& errors)
      : sources_(sources),
        colours_(widenedPalette(palette)),
        request_(request),
        output_(output),
        progress_(progress),
        errors_(errors) {}

  // Reads every entry's frames, and finds what each record or shape draws on the workers.
  bool find() {
    Workers workers(request_.jobs, [this](ArchiveFiles& files) { openFiles(files); });
    const EntryRange range = request_.entries.value_or(EntryRange{});
    for (std::size_t archive = 0; archive < sources_.size(); ++archive) {
      ArchiveReader& reader = sources_[archive].reader;
      for (int entry = range.first; entry <= std::min(range.last, reader.entryCount() - 1); ++entry) {
        if (reader.isEmpty(entry)) continue;
        EntryWork work{archive, entry, entryFrames(reader, entry), {}, false};
        // The key is where the entry starts, so entries 3 and 7 that start at the same place are
        // one shape: for 7 nothing is inserted and shape->second is 3.
        const auto [shape, isNewShape] = shapes_.try_emplace(shapeKey(archive, reader.entryStart(entry)), entry);
        work.newShape = isNewShape;
        std::vector<std::size_t> records;
        for (std::size_t frame = 0; frame < work.frames.size(); ++frame) {
          const auto key =
              recordKey(archive, reader.frameStart(static_cast<int>(frame)), reader.frameSize(static_cast<int>(frame)));
          // The size is taken before the insertion, so new records are numbered 0, 1, 2 without
          // holes, and a record met again keeps its number. recordFrames_ grows in step and can be
          // indexed by it.
          const auto [record, isNew] = recordNumbers_.try_emplace(key, recordNumbers_.size());
          // A record that cannot be decoded still gets a number, but no work, so the worker
          // returns nothing for it.
          if (isNew && work.frames[frame].drawn) work.newRecords.push_back(frame);
          if (isNew) recordFrames_.emplace_back(archive, work.frames[frame]);
          records.push_back(record->second);
        }
        // All that is wanted of the reader for this entry is taken by now. take, below, may read
        // an earlier entry through the same reader, so it must not move above the loop over the
        // frames.
        entryRecords_.push_back(std::move(records));
        shapeOf_.push_back(shape->second);
        while (workers.full()) take(workers);
        // The work moves into the job, as the local one ends with this turn of the loop.
        workers.add([this, work = std::move(work)](ArchiveFiles& files) { return findEntry(files, work); });
        pending_.push_back({archive, entry});
      }
    }
    while (!workers.empty()) take(workers);
    return true;
  }

  // Every box no larger than a page; else says which frame is not.
  bool fitsOnPages() const {
    // Runs after find has made the boxes and before write packs them. The sizes are already
    // scaled. A block of several uniform cells is cut to fit, so there a box is too large just
    // when a single cell is, and the message gives the size of the cell.
    for (std::size_t box = 0; box < boxes_.size(); ++box) {
      if (boxes_[box].width <= request_.maxSize && boxes_[box].height <= request_.maxSize) continue;
      errors_ << "qzgfx-sprites: " << boxNames_[box] << " " << (request_.uniform ? "need cells of " : "is ")
              << boxSides_[box] << " pixels"
              << (request_.scale > 1 ? " at --scale " + std::to_string(request_.scale) : "")
              << ", larger than a page of " << request_.maxSize << "x" << request_.maxSize
              << " (--max-size); nothing written\n";
      return false;
    }
    return true;
  }

  // Workers encode and write the PNGs, while this thread writes each JSON once the PNG of the same
  // page is done. The first failure is reported and ends it.
  bool write() {
    std::vector<AtlasGroup> groups;
    for (const ListedEntry& entry : listed_) {
      AtlasGroup group;
      // Groups stand in the order of listed_, so a group's number finds its entry again in
      // pageText. Frames that share a record name the same box.
      for (const ListedFrame& frame : entry.frames) group.frameBoxes.push_back(frame.box);
      groups.push_back(std::move(group));
    }
    // Comes before any use of pageName, which needs the number of pages to decide whether the
    // names are numbered.
    pages_ = packAtlas(boxes_, groups, request_.maxSize, request_.padding);
    OrderedJobs<ArchiveFiles, bool> workers(request_.jobs, [this](ArchiveFiles& files) { openFiles(files); });
    std::size_t taken = 0;
    // Results come back in the order the pages were given, so the count of those taken is also the
    // number of the page being finished.
    auto takePage = [&] {
      if (!workers.takeOldest()) return output_.cannotWrite(outputName(utf8Name(pageName(taken, ".png"))));
      const std::filesystem::path json = pageName(taken, ".json");
      const std::string text = atlasJson(request_.layout, pageText(taken));
      if (!output_.write(json, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}))
        return output_.cannotWrite(outputName(utf8Name(json)));
      ++taken;
      return true;
    };
    // Every page's first, as the workers read them while pages are still being given.
    for (std::size_t page = 0; page < pages_.size(); ++page) transparent_.push_back(transparentIndex(page));
    for (std::size_t page = 0; page < pages_.size(); ++page) {
      while (workers.full())
        if (!takePage()) return false;
      workers.add([this, page](ArchiveFiles& files) {
        // An empty encoding counts as a failure, and no file is written for it.
        const std::vector<std::uint8_t> file = pagePng(files, page);
        return !file.empty() && output_.write(pageName(page, ".png"), file);
      });
    }
    while (!workers.empty())
      if (!takePage()) return false;
    return true;
  }

  // Reads the first page, so it is called once write has succeeded.
  void report() const {
    std::size_t frames = 0;
    for (const ListedEntry& entry : listed_) frames += entry.frames.size();
    const std::string first = outputName(utf8Name(pageName(0, ".png")));
    const std::string where =
        pages_.size() == 1
            ? first + " (" + std::to_string(pages_[0].width) + "x" + std::to_string(pages_[0].height) + ")"
            : first + " to " + outputName(utf8Name(pageName(pages_.size() - 1, ".png"))) + " (" +
                  std::to_string(pages_.size()) + " pages)";
    progress_.report("atlas of " + std::to_string(frames) + " frames of " + std::to_string(listed_.size()) +
                     " entries written to " + where + ", each with its JSON");
  }

 private:
  using Workers = OrderedJobs<ArchiveFiles, EntryFound>;

  // A frame record by its archive, where it lies and its size.
  using RecordKey = std::tuple<std::size_t, FilePosition, std::int32_t>;
  // The size is part of the key, so two frames that start at the same place but differ in length
  // stay separate records.
  static RecordKey recordKey(std::size_t archive, FilePosition start, std::int32_t size) {
    return {archive, start, size};
  }
  // A shape by its archive and where it lies, or by its archive and its first entry.
  static std::uint64_t shapeKey(std::size_t archive, std::int32_t where) {
    // The archive fills the upper 32 bits: archive 1 and place 5 give 4294967301. The cast to
    // unsigned keeps a negative place from spreading into the archive's half. Keys by place go to
    // shapes_ and keys by first entry to cellsOfShape_, so the two kinds do not mix.
    return (static_cast<std::uint64_t>(archive) << 32) | static_cast<std::uint32_t>(where);
  }

  // Gives each worker files of its own, so that workers do not read through the same one. They are
  // opened in the order of sources_, which lets an archive number index them.
  void openFiles(ArchiveFiles& files) const {
    for (std::size_t archive = 0; archive < sources_.size(); ++archive)
      openForWorker(files[archive], sources_[archive].reader.file(), sources_[archive].opened.fileName);
  }

  std::filesystem::path pageName(std::size_t page, const char* extension) const {
    // The qualified name reaches the free function, which this member hides.
    return sprites::pageName(request_.output, page, pages_.size(), extension);
  }

  // On a worker.
  EntryFound findEntry(ArchiveFiles& files, const EntryWork& work) const {
    EntryFound found;
    InputFile& archive = files[work.archive];
    if (request_.uniform) {
      // Empty for a repeated shape, as listCells then uses the cells stored for its first entry.
      if (!work.newShape) return found;
      for (const EntryFrame& frame : work.frames) {
        const PlacedPicture placed = placedPicture(archive, frame);
        found.canvas.add(placed);
        found.places.push_back(placed.place);
      }
      return found;
    }
    for (const std::size_t frame : work.newRecords) {
      RecordFound record;
      record.picture = captureFrame(archive, work.frames[frame].header, work.frames[frame].rows);
      record.drawn = drawnPart(record.picture.image);
      record.indices.add(record.picture.image);
      // Cleared after the drawn part and the indices have been read from them. From here on just
      // the size and place are needed, and pagePng decodes the pixels anew.
      record.picture.image.pixels.clear();
      found.records.push_back(std::move(record));
    }
    return found;
  }

  // The oldest result belongs to the first entry not yet listed, so the length of listed_ is its
  // place in pending_. That holds because listFrames and listCells each add exactly one entry,
  // whatever it contains.
  void take(Workers& workers) {
    EntryFound found = workers.takeOldest();
    const auto [archive, entry] = pending_[listed_.size()];
    if (request_.uniform) {
      listCells(archive, entry, found);
    } else {
      listFrames(archive, entry, found);
    }
    progress_.entryDone();
  }

  // The page pixels of a picture of so many frame pixels.
  int scaled(int pixels) const { return pixels * request_.scale; }

  // The part of a listed frame common to both layouts. It warns for each frame listed, so a record
  // shared by two entries is named under both.
  ListedFrame listedFrame(std::size_t archive, int entry, std::size_t frame, const EntryFrame& source) const {
    ListedFrame listed;
    listed.entry.name = frameName(sources_[archive].name, entry, frame);
    listed.entry.durationMs = frameDuration(frame, request_.framesPerSecond, kMilliseconds);
    if (!source.drawn) {
      errors_ << "qzgfx-sprites: warning: " << sources_[archive].opened.fileName << " entry " << entry << " frame "
              << frame << ": unknown compression type " << source.header.compression
              << "; listed as a frame that draws nothing\n";
    }
    return listed;
  }

  // The box of one transparent pixel that every frame drawing nothing shows.
  std::size_t emptyBox() {
    // Made when first needed and then shared. It has no cells, so its pixel stays a gap, and it is
    // 1x1 at any scale.
    if (!emptyBox_) emptyBox_ = addBox({1, 1}, {}, "a frame that draws nothing", "1x1");
    return *emptyBox_;
  }

  // The four lists grow together, since a box number indexes all of them. The name and sides serve
  // the message of fitsOnPages.
  std::size_t addBox(AtlasBox box, BoxContent content, std::string name, std::string sides) {
    boxes_.push_back(box);
    contents_.push_back(std::move(content));
    boxNames_.push_back(std::move(name));
    boxSides_.push_back(std::move(sides));
    return boxes_.size() - 1;
  }

  // Each frame by its record, trimmed to what it draws.
  void listFrames(std::size_t archive, int entry, EntryFound& found) {
    const std::vector<std::size_t>& records = entryRecords_[listed_.size()];
    // Steps through the worker's results, moving on just where find put the frame in newRecords: a
    // record that is new and can be decoded.
    std::size_t nextFound = 0;
    ListedEntry listed{entryName(sources_[archive].name, entry), {}};
    for (std::size_t frame = 0; frame < records.size(); ++frame) {
      const std::size_t record = records[frame];
      const auto& [recordArchive, source] = recordFrames_[record];
      // Records were numbered in the order they are listed here, so a new one has exactly the
      // number recordBoxes_ is about to give. Records 0, 1, 0, 2 make a box entry for 0, 1 and 2
      // and reuse the first at the third frame.
      if (record >= recordBoxes_.size()) {
        // Met for the first time in this entry: its box follows.
        RecordBox made;
        if (source.drawn) {
          RecordFound& drawn = found.records[nextFound++];
          made.picture = drawn.picture;
          made.drawn = drawn.drawn;
          // A picture may decode and yet draw nothing; it then gets no box, like a record that
          // cannot be decoded.
          if (!drawn.drawn.empty()) {
            const std::string name = frameName(sources_[archive].name, entry, frame);
            const std::string sides =
                std::to_string(scaled(drawn.drawn.width())) + "x" + std::to_string(scaled(drawn.drawn.height()));
            made.box = addBox({scaled(drawn.drawn.width()), scaled(drawn.drawn.height())},
                              {{{recordArchive, source, drawn.drawn, 0, 0}}, drawn.indices}, name, sides);
          }
        }
        recordBoxes_.push_back(std::move(made));
      }
      ListedFrame shown = listedFrame(archive, entry, frame, source);
      // Bound after the push above, which may move the elements.
      const RecordBox& box = recordBoxes_[record];
      const FrameImage& image = box.picture.image;
      if (box.box) {
        shown.box = *box.box;
        shown.entry.sourceWidth = scaled(image.width);
        shown.entry.sourceHeight = scaled(image.height);
        // At scale 2, a 20x16 picture that draws {3, 2, 13, 14} has a source of 40x32, a sprite
        // source at (6, 4) of 20x24, and a box of 20x24.
        shown.entry.spriteSource = {scaled(box.drawn.left), scaled(box.drawn.top), scaled(box.drawn.width()),
                                    scaled(box.drawn.height())};
        shown.entry.frame = {0, 0, scaled(box.drawn.width()), scaled(box.drawn.height())};
        // Measured from the left edge of the picture, which need not be that of the frame: an
        // xOffset of 5 and a left of -2 give 7, or 14 at scale 2.
        shown.entry.originX = scaled(source.header.xOffset - box.picture.left);
        shown.entry.originY = scaled(source.header.yOffset);
      } else {
        // Nothing drawn: the frame's own rectangle, with nothing in it.
        shown.box = emptyBox();
        // The header may hold zero or negative sizes, so the source is kept at 1 or more, enough
        // for the one pixel shown: a width of -3 becomes 0 and then 1.
        shown.entry.sourceWidth = std::max(scaled(std::max<int>(source.header.width, 0)), 1);
        shown.entry.sourceHeight = std::max(scaled(std::max<int>(source.header.height, 0)), 1);
        shown.entry.spriteSource = {0, 0, 1, 1};
        shown.entry.frame = {0, 0, 1, 1};
        shown.entry.originX = scaled(source.header.xOffset);
        shown.entry.originY = scaled(source.header.yOffset);
      }
      listed.frames.push_back(std::move(shown));
    }
    listed_.push_back(std::move(listed));
  }

  // Each frame in a cell of its entry's canvas, the cells side by side in
  // rows of a block, or of several where one would not fit on a page.
  void listCells(std::size_t archive, int entry, EntryFound& found) {
    const std::size_t at = listed_.size();
    const std::vector<EntryFrame>& frames = entryFramesOf(at);
    ListedEntry listed{entryName(sources_[archive].name, entry), {}};
    const auto shared = cellsOfShape_.find(shapeKey(archive, shapeOf_[at]));
    // The first entry of a shape lays out the cells, the only one for which the worker measured a
    // canvas and places. Later ones skip to the lookup below.
    if (shared == cellsOfShape_.end()) {
      Rectangle canvas = found.canvas.bounds();
      // A canvas of nothing drawn is the pixel at the origin.
      if (canvas.empty()) canvas = {0, 0, 1, 1};
      const int cellWidth = scaled(canvas.width());
      const int cellHeight = scaled(canvas.height());
      // As many cells as fit across a page, but no more than there are frames: a page of 1024 and
      // cells of 100 give 10, or 7 for 7 frames. std::clamp needs an upper bound of at least 1, so
      // the entry must have a frame.
      const int columns = std::clamp(request_.maxSize / std::max(cellWidth, 1), 1, static_cast<int>(frames.size()));
      // At least one row even where a cell is taller than a page; fitsOnPages then refuses the
      // box.
      const int rowsABlock = std::max(request_.maxSize / std::max(cellHeight, 1), 1);
      std::vector<std::pair<std::size_t, std::pair<int, int>>> cells;
      const std::string name = entryName(sources_[archive].name, entry) + "'s frames";
      const std::string sides = std::to_string(cellWidth) + "x" + std::to_string(cellHeight);
      // One block a turn: 25 frames in 10 columns and 2 rows make a block of 20 and one of 5.
      for (std::size_t first = 0; first < frames.size();) {
        const std::size_t count =
            std::min(frames.size() - first, static_cast<std::size_t>(columns) * static_cast<std::size_t>(rowsABlock));
        // Rounded up, so 5 frames in 10 columns take (5 + 9) / 10 = 1 row.
        const int rows = static_cast<int>((count + columns - 1) / columns);
        BoxContent content;
        // The indices of the whole canvas, even for a block with some of its frames. This may
        // count a colour the block lacks, but does not leave out one it draws.
        content.indices = found.canvas.indices();
        for (std::size_t frame = first; frame < first + count; ++frame) {
          const int cellX = static_cast<int>((frame - first) % columns) * cellWidth;
          const int cellY = static_cast<int>((frame - first) / columns) * cellHeight;
          const Rectangle& place = found.places[frame];
          // A frame that draws nothing puts no picture in the box, but still gets its cell below,
          // so that cells can be indexed by frame.
          if (!place.empty())
            content.cells.push_back({archive,
                                     frames[frame],
                                     {0, 0, place.width(), place.height()},
                                     cellX + scaled(place.left - canvas.left),
                                     cellY + scaled(place.top - canvas.top)});
          // The number addBox is about to return for this block, as no other box is added before
          // then.
          cells.push_back({boxes_.size(), {cellX, cellY}});
        }
        // A last block shorter than a row is just as wide as its cells.
        const int blockWidth =
            count < static_cast<std::size_t>(columns) ? static_cast<int>(count) * cellWidth : columns * cellWidth;
        addBox({blockWidth, rows * cellHeight}, std::move(content), name, sides);
        first += count;
      }
      cellsOfShape_[shapeKey(archive, shapeOf_[at])] = {canvas, std::move(cells)};
    }
    const auto& [canvas, cells] = cellsOfShape_.at(shapeKey(archive, shapeOf_[at]));
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
      ListedFrame shown = listedFrame(archive, entry, frame, frames[frame]);
      shown.box = cells[frame].first;
      shown.boxX = cells[frame].second.first;
      shown.boxY = cells[frame].second.second;
      const int cellWidth = scaled(canvas.width());
      const int cellHeight = scaled(canvas.height());
      shown.entry.sourceWidth = cellWidth;
      shown.entry.sourceHeight = cellHeight;
      shown.entry.spriteSource = {0, 0, cellWidth, cellHeight};
      shown.entry.frame = {0, 0, cellWidth, cellHeight};
      // The canvas is shared, so all frames of the entry have the same origin: a left of -4 puts
      // it 8 pixels in at scale 2.
      shown.entry.originX = scaled(-canvas.left);
      shown.entry.originY = scaled(-canvas.top);
      listed.frames.push_back(std::move(shown));
    }
    listed_.push_back(std::move(listed));
  }

  // Reads the entry again through the shared reader, since find gave its frames to the worker. The
  // reference is to framesRead_ and lasts until the next call.
  const std::vector<EntryFrame>& entryFramesOf(std::size_t listedAt) {
    const auto [archive, entry] = pending_[listedAt];
    framesRead_ = entryFrames(sources_[archive].reader, entry);
    return framesRead_;
  }

  // The index no picture of the page uses, for its gaps, where it is indexed.
  std::optional<int> transparentIndex(std::size_t page) {
    // No index means an RGBA page, whether indexing was not asked for or no index is free. It is
    // settled page by page, so one atlas may hold both kinds.
    if (!request_.indexed) return std::nullopt;
    PictureIndices used;
    used.gaps = true;
    for (const PlacedBox& placed : pages_[page].boxes)
      for (int index = 0; index < kPaletteEntries; ++index)
        used.used[index] = used.used[index] || contents_[placed.box].indices.used[index];
    const std::optional<int> unused = used.firstUnused();
    if (!unused) {
      errors_ << "qzgfx-sprites: warning: " << outputName(utf8Name(pageName(page, ".png")))
              << ": its frames use all 256 colours, leaving none to stand for the gaps; the page is RGBA\n";
    }
    return unused;
  }

  AtlasPageText pageText(std::size_t page) const {
    AtlasPageText text{utf8Name(pageName(page, ".png").filename()),
                       pages_[page].width,
                       pages_[page].height,
                       request_.scale,
                       transparent_[page].has_value(),
                       {},
                       {}};
    std::unordered_map<std::size_t, std::pair<int, int>> placed;
    for (const PlacedBox& box : pages_[page].boxes) placed[box.box] = {box.x, box.y};
    for (const PageGroup& group : pages_[page].groups) {
      const ListedEntry& entry = listed_[group.group];
      // Tags name frames by their place in this page's list, both ends included: an entry of 3
      // frames followed by one of 2 gives 0 to 2 and 3 to 4.
      const int from = static_cast<int>(text.frames.size());
      for (const std::size_t frame : group.frames) {
        const ListedFrame& listed = entry.frames[frame];
        AtlasFrameEntry shown = listed.entry;
        // Throws if the box is not on this page, so packAtlas must put a frame's box on the page
        // that lists it.
        const auto& [x, y] = placed.at(listed.box);
        // A box at 64 with the frame's cell 32 into it gives 96; trimmed frames lie at 0 in their
        // box.
        shown.frame.x = x + listed.boxX;
        shown.frame.y = y + listed.boxY;
        text.frames.push_back(std::move(shown));
      }
      text.tags.push_back({entry.name, from, static_cast<int>(text.frames.size()) - 1});
    }
    return text;
  }

  // On a worker: the page's boxes drawn, and encoded.
  std::vector<std::uint8_t> pagePng(ArchiveFiles& files, std::size_t page) const {
    // Draws palette indices into a buffer for the whole page first, then turns them into rows. It
    // reads pages_, contents_ and transparent_ while other pages are being drawn, so none of these
    // may change until the workers are done.
    const AtlasPage& layout = pages_[page];
    const auto width = static_cast<std::size_t>(layout.width);
    std::vector<std::int16_t> pixels(width * static_cast<std::size_t>(layout.height), kGap);
    const int scale = request_.scale;
    for (const PlacedBox& placed : layout.boxes) {
      for (const BoxCell& cell : contents_[placed.box].cells) {
        const FramePicture picture = captureFrame(files[cell.archive], cell.frame.header, cell.frame.rows);
        for (int y = cell.crop.top; y < cell.crop.bottom; ++y)
          for (int x = cell.crop.left; x < cell.crop.right; ++x) {
            const int pixel = picture.image.at(x, y);
            // Left as it is in the buffer, so a pixel nothing draws remains a gap.
            if (pixel == FrameImage::kTransparent) continue;
            // With the box at 10, the cell at 4, x at 5, a crop from 3 and scale 2, this is 10 + 4
            // + 2 * 2 = 18, and the pixel fills columns 18 and 19.
            const int left = placed.x + cell.x + (x - cell.crop.left) * scale;
            const int top = placed.y + cell.y + (y - cell.crop.top) * scale;
            for (int row = 0; row < scale; ++row)
              std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>((top + row) * width + left), scale,
                          static_cast<std::int16_t>(pixel));
          }
      }
    }
    const std::optional<int> transparent = transparent_[page];
    PngWriter writer(layout.width, layout.height, transparent ? PngPixels::Indexed : PngPixels::Rgba, &colours_,
                     transparent);
    std::vector<std::uint8_t> row(width * (transparent ? 1 : 4));
    for (int y = 0; y < layout.height; ++y) {
      const std::int16_t* from = pixels.data() + static_cast<std::size_t>(y) * width;
      for (std::size_t x = 0; x < width; ++x) {
        const int pixel = from[x];
        if (transparent) {
          // No picture on the page uses the transparent index, so no drawn pixel vanishes with the
          // gaps.
          row[x] = static_cast<std::uint8_t>(pixel == kGap ? *transparent : pixel);
          continue;
        }
        const RgbColour colour = pixel == kGap ? RgbColour{} : colours_[pixel];
        row[4 * x] = colour.red;
        row[4 * x + 1] = colour.green;
        row[4 * x + 2] = colour.blue;
        row[4 * x + 3] = pixel == kGap ? 0 : 255;
      }
      writer.writeRow(row);
    }
    return writer.finish();
  }

  // A record's box, where it draws anything, and its picture's size and place.
  struct RecordBox {
    FramePicture picture;
    Rectangle drawn;
    // Unset where the record cannot be decoded or draws nothing; its frames then show emptyBox.
    std::optional<std::size_t> box;
  };

  std::vector<SourceArchive>& sources_;
  // Kept here because each page's PngWriter is given its address.
  Colours colours_;
  const AtlasRequest& request_;
  ExportOutput& output_;
  Progress& progress_;
  std::ostream& errors_;
  // The entries read, in order, as (archive, entry).
  std::vector<std::pair<std::size_t, int>> pending_;
  // For each entry read, its frames' record numbers, and the first entry of its shape.
  std::vector<std::vector<std::size_t>> entryRecords_;
  std::vector<int> shapeOf_;
  // The first entry of each shape, by the archive and the place where the entry starts.
  std::unordered_map<std::uint64_t, int> shapes_;
  std::map<RecordKey, std::size_t> recordNumbers_;
  // The first frame met with each record, by its number.
  std::vector<std::pair<std::size_t, EntryFrame>> recordFrames_;
  // By record number, filled as entries are listed; its length tells which records have been met.
  std::vector<RecordBox> recordBoxes_;
  // The cells of each shape, by its first entry: its canvas, and each frame's box and place in it.
  std::unordered_map<std::uint64_t, std::pair<Rectangle, std::vector<std::pair<std::size_t, std::pair<int, int>>>>>
      cellsOfShape_;
  std::vector<EntryFrame> framesRead_;
  std::vector<AtlasBox> boxes_;
  std::vector<BoxContent> contents_;
  std::vector<std::string> boxNames_;
  std::vector<std::string> boxSides_;
  std::optional<std::size_t> emptyBox_;
  // Its length is also the place of the next entry in pending_, entryRecords_ and shapeOf_.
  std::vector<ListedEntry> listed_;
  std::vector<AtlasPage> pages_;
  std::vector<std::optional<int>> transparent_;
};

}  // namespace

// Returns 1 after a failure, kDamagedArchive where the atlas was written but an archive is
// damaged, and otherwise 0. The palette, the archives and the range are checked before any output
// is begun.
int writeAtlas(const AtlasRequest& request, Progress& progress, std::ostream& errors) {
  const std::optional<Palette> palette = findPalette(request.gameFolder, errors);
  if (!palette) return 1;
  // Given its full length at once, so that each archive is opened in place and the atlas can refer
  // to the list.
  std::vector<SourceArchive> sources(request.archives.size());
  int entriesInAll = 0;
  const EntryRange range = request.entries.value_or(EntryRange{});
  for (std::size_t at = 0; at < sources.size(); ++at) {
    sources[at].name = request.archives[at];
    const auto opened = openArchive(request.gameFolder, sources[at].name, sources[at].reader, errors);
    if (!opened) return 1;
    sources[at].opened = *opened;
    const ArchiveReader& reader = sources[at].reader;
    if (!rangeNamesAnEntry(sources[at].name, reader.entryCount(), request.entries, errors)) return 1;
    // Counts by the same range and test as find, which reports one entry done for each, so the
    // progress ends at its total.
    for (int entry = range.first; entry <= std::min(range.last, reader.entryCount() - 1); ++entry)
      entriesInAll += reader.isEmpty(entry) ? 0 : 1;
  }
  if (entriesInAll == 0) {
    errors << "qzgfx-sprites: the entries asked for hold no frames; no atlas\n";
    return 1;
  }
  progress.start(entriesInAll);
  ExportOutput output(errors);
  Atlas atlas(sources, *palette, request, output, progress, errors);
  // The order matters: find makes the boxes, fitsOnPages stops an oversized one before anything is
  // written, and write comes last. A false from any of them ends the chain.
  if (!output.keepIf([&] { return atlas.find() && atlas.fitsOnPages() && atlas.write(); })) return 1;
  atlas.report();
  return anyDamaged(sources) ? kDamagedArchive : 0;
}

}  // namespace qzgfx::sprites

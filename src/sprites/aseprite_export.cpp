/*
 * Turns the frames of archive entries into Aseprite files, one for each distinct shape in the
 * range. writeAsepriteFiles opens every archive, lists the entries to write and has mayWrite check
 * them all before any output is made. Then one ArchiveAsepriteFiles per archive loads each entry
 * through the shared reader on the calling thread and queues it; workers build the file with
 * entryAseprite and write it. Results are taken back oldest first, so messages keep entry order,
 * and one failed write ends the whole export.
 */
#include "sprites/aseprite_export.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "archive/archive_reader.h"
#include "archive/game_archives.h"
#include "common/utf8_paths.h"
#include "image/aseprite_file.h"
#include "sprites/archive_damage.h"
#include "sprites/export_output.h"
#include "sprites/game_sources.h"
#include "sprites/ordered_jobs.h"

namespace qzgfx::sprites {
namespace {

constexpr int kMilliseconds = 1000;
constexpr const char* kOriginSlice = "origin";
constexpr const char* kLayerName = "frames";
constexpr std::string_view kExtension = ".aseprite";

// Filled by writeAsepriteFiles before any file is written; the reader stays in use afterwards to
// load each entry's frames.
struct SourceArchive {
  std::string name;
  ArchiveReader reader;
  OpenedArchive opened;
  // The entries written, and those that share the shape of one before them.
  std::vector<int> written;
  int sharing = 0;
};

// What a worker needs of one entry, copied out so that the reader can go on to the next.
// sameRecordAs runs parallel to frames.
struct EntryWork {
  int entry = 0;
  std::vector<EntryFrame> frames;
  std::vector<std::size_t> sameRecordAs;
  std::filesystem::path file;
};

// With both flags false the entry had nothing to put in a file, which earns a warning but does not
// stop the export.
struct EntryDone {
  std::vector<std::string> notes;
  bool written = false;
  bool notWritten = false;
};

// Whether a name is one an entry's file is given: 0005.aseprite.
bool isAsepriteName(const std::string& name) {
  // A name shorter than the extension counts as 0 digits and fails the next test before substr.
  // "0005.aseprite" is 13 characters less 9, so 4 digits; longer numbers pass too, since
  // asepriteName pads but never cuts.
  const std::size_t digits = name.size() >= kExtension.size() ? name.size() - kExtension.size() : 0;
  return digits >= 4 && name.substr(digits) == kExtension &&
         std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(digits),
                     [](char character) { return std::isdigit(static_cast<unsigned char>(character)) != 0; });
}

std::string entryName(const std::string& archive, int entry) {
  char name[40];
  std::snprintf(name, sizeof name, "%s/%04d", archive.c_str(), entry);
  return name;
}

class ArchiveAsepriteFiles {
 public:
  ArchiveAsepriteFiles(SourceArchive& source, const Palette& palette, const AsepriteRequest& request,
                       ExportOutput& output, Progress& progress, std::ostream& errors)
      : source_(source),
        palette_(palette),
        request_(request),
        output_(output),
        progress_(progress),
        errors_(errors),
        folder_(request.output / source.name) {}

  bool run() {
    if (!output_.makeFolder(folder_)) return false;
    ArchiveReader& reader = source_.reader;
    // Workers read through an InputFile of the queue's, not through the reader, whose loaded shape
    // changes while they run.
    Workers workers(request_.jobs,
                    [this, &reader](InputFile& file) { openForWorker(file, reader.file(), source_.opened.fileName); });
    for (const int entry : source_.written) {
      // Braces evaluate left to right, which matters here: entryFrames must come before
      // sameRecords, which looks at whatever shape the reader has loaded.
      EntryWork work{entry, entryFrames(reader, entry), sameRecords(reader), folder_ / asepriteName(entry)};
      // Taking results while the queue is full keeps the number of waiting entries bounded.
      while (workers.full())
        if (!take(workers)) return false;
      workers.add([this, work = std::move(work)](InputFile& archive) { return write(archive, work); });
    }
    while (!workers.empty())
      if (!take(workers)) return false;
    std::string line = source_.opened.fileName + ": " + std::to_string(written_) +
                       (written_ == 1 ? " Aseprite file" : " Aseprite files") + " written to " + utf8Name(folder_);
    if (source_.sharing > 0)
      line += " (" + std::to_string(source_.sharing) +
              (source_.sharing == 1 ? " more entry shares" : " more entries share") +
              " the shape, and so the file, of one)";
    progress_.report(line);
    return true;
  }

 private:
  using Workers = OrderedJobs<InputFile, EntryDone>;

  // Runs on the calling thread, so errors_, written_ and progress_ need no lock. An entry without
  // a file still counts as done, to match the total given to progress.start.
  bool take(Workers& workers) {
    const EntryDone done = workers.takeOldest();
    for (const std::string& note : done.notes) errors_ << "qzgfx-sprites: " << note << '\n';
    if (done.notWritten) return false;
    written_ += done.written ? 1 : 0;
    progress_.entryDone();
    return true;
  }

  // On a worker.
  EntryDone write(InputFile& archive, const EntryWork& work) const {
    EntryDone done;
    const EntryAseprite made = entryAseprite(archive, work.frames, work.sameRecordAs, palette_,
                                             request_.framesPerSecond, entryName(source_.name, work.entry));
    if (made.notMade) {
      done.notes.push_back("warning: " + source_.opened.fileName + " entry " + std::to_string(work.entry) + ": " +
                           *made.notMade);
      // notMade alone does not mean failure: an RGBA file comes with a warning as well, so only an
      // empty file ends the work here.
      if (made.file.empty()) return done;
    }
    if (!output_.write(work.file, made.file)) {
      done.notes.push_back("cannot write " + utf8Name(work.file));
      done.notWritten = true;
      return done;
    }
    done.written = true;
    return done;
  }

  SourceArchive& source_;
  const Palette& palette_;
  const AsepriteRequest& request_;
  // Workers call its write while the calling thread goes on queueing, so that call has to bear
  // concurrent use.
  ExportOutput& output_;
  Progress& progress_;
  std::ostream& errors_;
  std::filesystem::path folder_;
  int written_ = 0;
};

// Checks every archive before the first file is written. force lifts only the test for earlier
// files, not the one on the range.
bool mayWrite(const std::vector<SourceArchive>& sources, const AsepriteRequest& request, std::ostream& errors) {
  for (const SourceArchive& source : sources) {
    if (!rangeNamesAnEntry(source.name, source.reader.entryCount(), request.entries, errors)) return false;
    if (request.force) continue;
    std::error_code error;
    // With the error code given, a folder that does not exist yet yields no entries instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(request.output / source.name, error)) {
      if (!isAsepriteName(utf8Name(entry.path().filename()))) continue;
      errors << "qzgfx-sprites: " << utf8Name(request.output) << " already holds Aseprite files of "
             << source.opened.fileName << " (" << utf8Name(entry.path())
             << "); give --force to replace them, and any edits made to them, or write them to another folder\n";
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<std::size_t> sameRecords(const ArchiveReader& reader) {
  // Position and size together identify a record. try_emplace keeps the earliest frame, so records
  // A, B, A, B give 0, 1, 0, 1, and a frame that maps to itself is the first of its record.
  std::map<std::pair<FilePosition, std::int32_t>, std::size_t> first;
  std::vector<std::size_t> same;
  same.reserve(static_cast<std::size_t>(reader.frameCount()));
  for (int frame = 0; frame < reader.frameCount(); ++frame)
    same.push_back(first.try_emplace({reader.frameStart(frame), reader.frameSize(frame)}, frame).first->second);
  return same;
}

std::string asepriteName(int entry) {
  char name[24];
  std::snprintf(name, sizeof name, "%04d.aseprite", entry);
  return name;
}

EntryAseprite entryAseprite(InputFile& archive, const std::vector<EntryFrame>& frames,
                            const std::vector<std::size_t>& sameRecordAs, const Palette& palette,
                            double framesPerSecond, const std::string& name) {
  EntryAseprite made;
  EntryCanvas canvas;
  // A first pass over the pictures, since the bounds and the free colour index must be known
  // before any cel can be placed or encoded.
  for (const EntryFrame& frame : frames) canvas.add(placedPicture(archive, frame));
  const Rectangle& bounds = canvas.bounds();
  if (bounds.empty()) {
    made.notMade = "its frames draw nothing; no Aseprite file";
    return made;
  }
  if (!canvasFits(bounds.width(), bounds.height())) {
    made.notMade = "its frames spread over " + std::to_string(bounds.width()) + "x" + std::to_string(bounds.height()) +
                   " pixels, more than an Aseprite file of ours holds; left out";
    return made;
  }
  AsepriteSprite sprite;
  sprite.width = bounds.width();
  sprite.height = bounds.height();
  const std::optional<int> unused = canvas.indices().firstUnused();
  sprite.depth = unused ? AsepriteDepth::Indexed : AsepriteDepth::Rgba;
  sprite.transparentIndex = unused.value_or(0);
  if (!unused)
    made.notMade =
        "uses all 256 colours, leaving none to stand for its gaps: written in RGBA, so that an import takes the "
        "lowest palette entry of a colour the palette holds twice";
  const auto colours = widenedPalette(palette);
  for (const RgbColour& colour : colours) sprite.palette.push_back({colour.red, colour.green, colour.blue, 255});
  AsepriteLayer layer;
  layer.name = kLayerName;
  sprite.layers.push_back(std::move(layer));
  // The last frame is inclusive. There is at least one frame here, because empty bounds have
  // already returned.
  sprite.tags.push_back({name, 0, static_cast<int>(frames.size()) - 1});
  AsepriteSliceKey origin;
  origin.width = sprite.width;
  origin.height = sprite.height;
  // The point the offsets are measured from, in canvas coordinates: bounds starting at -12, -30
  // put the pivot at 12, 30, and a frame whose left is -5 gets its cel at x = 7.
  origin.pivot = std::pair{-bounds.left, -bounds.top};
  sprite.slices.push_back({kOriginSlice, {origin}});
  // Tells which frames received a cel, so that no linked cel points to a frame without one.
  std::vector<bool> withCel(frames.size());
  for (std::size_t at = 0; at < frames.size(); ++at) {
    AsepriteFrame& frame = sprite.frames.emplace_back();
    frame.durationMs = frameDuration(at, framesPerSecond, kMilliseconds);
    const std::size_t first = sameRecordAs[at];
    // The first frame with a record precedes its repeats, so withCel[first] is already settled.
    if (first != at) {
      if (withCel[first]) {
        AsepriteCel linked;
        linked.linkedFrame = static_cast<int>(first);
        frame.cels.push_back(std::move(linked));
      }
      withCel[at] = withCel[first];
      continue;
    }
    const PlacedPicture placed = placedPicture(archive, frames[at]);
    // The frame stays in the sprite without a cel, so later frames keep their numbers and the tag
    // its length.
    if (placed.place.empty()) continue;
    const FrameImage& image = placed.picture.image;
    AsepriteCel cel;
    cel.x = placed.place.left - bounds.left;
    cel.y = placed.place.top - bounds.top;
    cel.width = image.width;
    cel.height = image.height;
    cel.pixels.reserve(image.pixels.size() * bytesPerPixel(sprite.depth));
    for (const int pixel : image.pixels) {
      if (unused) {
        // Gaps take the index no frame uses; any used index would make drawn pixels of that colour
        // transparent.
        cel.pixels.push_back(static_cast<std::uint8_t>(pixel == FrameImage::kTransparent ? *unused : pixel));
      } else if (pixel == FrameImage::kTransparent) {
        cel.pixels.insert(cel.pixels.end(), {0, 0, 0, 0});
      } else {
        cel.pixels.insert(cel.pixels.end(), {colours[pixel].red, colours[pixel].green, colours[pixel].blue, 255});
      }
    }
    frame.cels.push_back(std::move(cel));
    withCel[at] = true;
  }
  made.file = writeAseprite(sprite);
  return made;
}

int writeAsepriteFiles(const AsepriteRequest& request, Progress& progress, std::ostream& errors) {
  const std::optional<Palette> palette = findPalette(request.gameFolder, errors);
  if (!palette) return 1;
  std::vector<SourceArchive> sources(request.archives.size());
  std::size_t entriesInAll = 0;
  const EntryRange range = request.entries.value_or(EntryRange{});
  for (std::size_t at = 0; at < sources.size(); ++at) {
    SourceArchive& source = sources[at];
    source.name = request.archives[at];
    const auto opened = openArchive(request.gameFolder, source.name, source.reader, errors);
    if (!opened) return 1;
    source.opened = *opened;
    std::unordered_map<FilePosition, bool> shapes;
    // The range is cut to the archive: 5 to 900 of 40 entries runs 5 to 39. A range wholly past
    // the end lists nothing here and is left to mayWrite.
    for (int entry = range.first; entry <= std::min(range.last, source.reader.entryCount() - 1); ++entry) {
      if (source.reader.isEmpty(entry)) continue;
      // Only entries in the range count, so if 3 and 9 share a shape, a range of 5 to 10 writes it
      // as 0009.
      if (!shapes.try_emplace(source.reader.entryStart(entry), true).second) {
        ++source.sharing;
        continue;
      }
      source.written.push_back(entry);
    }
    entriesInAll += source.written.size();
  }
  if (!mayWrite(sources, request, errors)) return 1;
  progress.start(static_cast<int>(entriesInAll));
  ExportOutput output(errors);
  // all_of stops at the first archive that fails, and the false result tells keepIf not to keep
  // the files.
  const bool written = output.keepIf([&] {
    return std::all_of(sources.begin(), sources.end(), [&](SourceArchive& source) {
      return ArchiveAsepriteFiles(source, *palette, request, output, progress, errors).run();
    });
  });
  if (!written) return 1;
  // Damage does not undo the export: the files stay, and only the exit status tells of it.
  return anyDamaged(sources) ? kDamagedArchive : 0;
}

}  // namespace qzgfx::sprites

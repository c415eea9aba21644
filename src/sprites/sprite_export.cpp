#include "sprites/sprite_export.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <optional>
#include <unordered_map>

#include "archive/archive_layout.h"
#include "archive/archive_reader.h"
#include "archive/game_archives.h"
#include "common/utf8_paths.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/output_folder.h"
#include "platform/stop_request.h"
#include "sprites/archive_damage.h"
#include "sprites/aseprite_export.h"
#include "sprites/entry_canvas.h"
#include "sprites/export_output.h"
#include "sprites/frame_capture.h"
#include "sprites/frame_png.h"
#include "sprites/frame_storage.h"
#include "sprites/game_sources.h"
#include "sprites/ordered_jobs.h"
#include "sprites/sprite_manifest.h"

namespace qzgfx::sprites {
namespace {

struct SourceArchive {
  std::string name;
  ArchiveReader reader;
  OpenedArchive opened;
};

std::string pictureName(int entry, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d_%02d.png", entry, frame);
  return name;
}

// Whether a name is one an export gives a picture: 0005_02.png.
bool isPictureName(const std::string& name) {
  const auto digitsFrom = [&name](std::size_t at) {
    std::size_t end = at;
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])) != 0) ++end;
    return end;
  };
  const std::size_t underscore = digitsFrom(0);
  if (underscore < 4 || underscore >= name.size() || name[underscore] != '_') return false;
  const std::size_t dot = digitsFrom(underscore + 1);
  return dot >= underscore + 3 && name.substr(dot) == ".png";
}

// The folder that marks an export of the archive under way, and keeps the
// files it replaces until it is done.
std::string exportMark(const std::string& name) { return name + ".export-unfinished"; }

// Where an earlier export of the archive lies in the output, if one does.
std::optional<std::filesystem::path> earlierExport(const OutputFolder& output, const std::string& name) {
  const std::string manifest = name + ".json";
  if (output.standing(manifest) != OutputFolder::Standing::Nothing) return output.pathOf(manifest);
  const auto pictures = output.folderIn(name, false);
  if (!pictures) return std::nullopt;
  for (const std::string& picture : pictures->names()) {
    if (isPictureName(picture)) return pictures->pathOf(picture);
  }
  return std::nullopt;
}

// What an export makes of one frame record, for every frame that shares it:
// its picture as a PNG where it draws anything, and why an import would not
// draw it as the archive does, where it would not. It reads the record and
// writes nothing.
struct RecordExport {
  std::optional<FramePng> png;
  FramePicture picture;
  std::optional<std::string> notCarried;
};

RecordExport exportRecord(InputFile& archive, const FrameHeader& header, const RowStartTable& rows,
                          const Palette& palette) {
  RecordExport made;
  made.picture = captureFrame(archive, header, rows);
  const bool drawn = made.picture.image.width > 0 && made.picture.image.height > 0;
  if (drawn) made.png = framePng(made.picture.image, palette);
  // The import's own storing, tried where the rows might not fit: it tells
  // whether the frame comes back.
  const int rowCount = std::max<int>(header.height, 0);
  const std::size_t mostBytes =
      kRowOffsetsOffset +
      static_cast<std::size_t>(rowCount) * (2 + longestDrawnRowBytes(drawn ? made.picture.image.width : header.width));
  if (rowCount <= kRowStartCapacity && mostBytes <= kLargestFrameRecord) return made;
  std::string problem;
  std::string note;
  if (!storedFrameRecord(header, drawn ? &made.picture : nullptr, problem, note)) made.notCarried = problem;
  return made;
}

// What the manifest says of a frame record, for every frame that shares it.
struct ListedRecord {
  std::optional<std::string> file;
  PictureFormat format = PictureFormat::Indexed;
  int pictureLeft = 0;
  std::optional<int> pictureWidth;
  std::optional<int> pictureHeight;
  std::optional<std::string> notCarried;
};

std::uint64_t recordKey(FilePosition start, std::int32_t size) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(start)) << 32) | static_cast<std::uint32_t>(size);
}

// A frame record whose picture is still to be made, and the name it goes under.
struct RecordWork {
  FrameHeader header;
  RowStartTable rows;
  int entry = 0;
  int frame = 0;
};

// What became of a record's picture: what the manifest says of it, or the
// file that could not be written.
struct RecordDone {
  ListedRecord listed;
  std::optional<std::filesystem::path> notWritten;
};

// An entry whose records may still be on their way: its frames as far as
// the headers tell, and for each frame its record, as a number in the order
// the records were first met.
struct PendingEntry {
  ManifestEntry listed;
  std::vector<std::optional<std::size_t>> records;
  // The frames with an unknown compression, which have no record.
  std::vector<bool> unknownCompression;
  // The records met up to this entry's last.
  std::size_t recordsNeeded = 0;
};

// The export of one archive. The archive's tables are read, and the
// manifest and the messages written, on the caller's thread in entry order;
// each entry's new records are decoded, encoded and written as pictures on
// the workers, which read the archive through readers of their own.
class ArchiveExport {
 public:
  ArchiveExport(SourceArchive& source, const Palette& palette, const ExportRequest& request,
                std::shared_ptr<const OutputFolder> root, ExportOutput& output, Progress& progress,
                std::ostream& errors)
      : source_(source),
        reader_(source.reader),
        palette_(palette),
        request_(request),
        root_(std::move(root)),
        output_(output),
        progress_(progress),
        errors_(errors) {}

  bool run() {
    // The mark comes first, so that a folder a killed run left is never taken for an earlier export.
    const std::optional<OutputPlace> place = output_.mark(root_, exportMark(source_.name));
    if (!place) return false;
    const auto pictureFolder = output_.openFolder(root_, source_.name);
    if (!pictureFolder) return false;
    pictures_ = {pictureFolder, place->keptIn};
    ManifestSummary summary{source_.name, reader_.entryCount(), {}, exportedRange(), palette_};
    for (int entry = 0; entry < reader_.entryCount(); ++entry) {
      if (reader_.isEmpty(entry)) summary.emptyEntries.push_back(entry);
    }
    const std::string manifestName = source_.name + ".json";
    const std::filesystem::path manifestPath = root_->pathOf(manifestName);
    OutputFile manifest;
    if (!output_.create(manifest, *place, manifestName)) return output_.cannotWrite(manifestPath);
    writeText(manifest, manifestOpening(summary));
    const EntryRange range = request_.entries.value_or(EntryRange{});
    const int last = std::min(range.last, reader_.entryCount() - 1);
    Workers workers(request_.jobs,
                    [this](InputFile& file) { openForWorker(file, reader_.file(), source_.opened.fileName); });
    for (int entry = range.first; entry <= last; ++entry) {
      if (stopRequested()) return false;
      if (reader_.isEmpty(entry)) continue;
      if (!readEntry(entry, workers) || !listReadyEntries(manifest)) return false;
    }
    while (!workers.empty())
      if (!takeRecords(workers)) return false;
    if (!listReadyEntries(manifest)) return false;
    writeText(manifest, manifestClosing(summary, entriesListed_ > 0));
    if (!output_.commit(manifest)) return output_.cannotWrite(manifestPath);
    std::string line = source_.opened.fileName + ": " + std::to_string(framesWithPictures_) +
                       (framesWithPictures_ == 1 ? " frame of " : " frames of ") + std::to_string(entriesListed_) +
                       (entriesListed_ == 1 ? " entry" : " entries") + " written to " +
                       utf8Name(pictures_.folder->path()) + ", listed in " + utf8Name(manifestPath);
    if (picturesWritten_ < framesWithPictures_)
      line += " (" + std::to_string(picturesWritten_) + " pictures: frames that share a record share its picture)";
    if (source_.opened.damaged)
      line += "; the archive is damaged (" + findDamage(reader_).summary() +
              "), and the export holds what the viewer draws of it";
    progress_.report(line);
    return true;
  }

  int framesNotCarried() const { return framesNotCarried_; }

 private:
  // The entries of the archive the export holds, where it holds some alone.
  std::optional<EntryRange> exportedRange() const {
    if (!request_.entries) return std::nullopt;
    const EntryRange range{request_.entries->first, std::min(request_.entries->last, reader_.entryCount() - 1)};
    if (range.first == 0 && range.last == reader_.entryCount() - 1) return std::nullopt;
    return range;
  }

  using Workers = OrderedJobs<InputFile, std::vector<RecordDone>>;

  static void writeText(OutputFile& file, const std::string& text) {
    file.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  }

  // Reads an entry's frame headers, and gives the records not met before to the workers.
  bool readEntry(int entry, Workers& workers) {
    PendingEntry pending{{entry, {}, {}, {}}, {}, {}, 0};
    const auto [shape, isNew] = shapes_.try_emplace(reader_.entryStart(entry), entry);
    if (!isNew) pending.listed.sameShapeAs = shape->second;
    std::vector<RecordWork> work;
    const int frames = isNew ? reader_.loadShape(entry) : 0;
    for (int frame = 0; frame < frames; ++frame) {
      ManifestFrame& written = pending.listed.frames.emplace_back();
      const FrameHeaderRead read = reader_.loadFrame(frame);
      const FrameHeader& header = reader_.header();
      written.compression = header.compression;
      pending.unknownCompression.push_back(read == FrameHeaderRead::UnknownCompression);
      if (read == FrameHeaderRead::UnknownCompression) {
        pending.records.emplace_back();
        continue;
      }
      written.width = header.width;
      written.height = header.height;
      written.xOffset = header.xOffset;
      written.yOffset = header.yOffset;
      const std::uint64_t key = recordKey(reader_.frameStart(frame), reader_.frameSize(frame));
      const auto [record, isNewRecord] = recordNumbers_.try_emplace(key, recordNumbers_.size());
      if (isNewRecord) work.push_back({header, reader_.rows(), entry, frame});
      pending.records.push_back(record->second);
    }
    pending.recordsNeeded = recordNumbers_.size();
    pending_.push_back(std::move(pending));
    if (work.empty()) return true;
    while (workers.full())
      if (!takeRecords(workers)) return false;
    workers.add([this, work = std::move(work)](InputFile& archive) {
      std::vector<RecordDone> done;
      done.reserve(work.size());
      // A stop leaves the rest undone: nothing of this entry is taken then.
      for (const RecordWork& record : work) {
        if (stopRequested()) break;
        done.push_back(makePicture(archive, record));
      }
      return done;
    });
    return true;
  }

  // On a worker: the record's picture, written under the name of the first frame that shows it.
  RecordDone makePicture(InputFile& archive, const RecordWork& work) {
    RecordExport made = exportRecord(archive, work.header, work.rows, palette_);
    RecordDone done;
    done.listed.notCarried = std::move(made.notCarried);
    if (!made.png) return done;
    const std::string name = pictureName(work.entry, work.frame);
    if (!output_.write(pictures_, name, made.png->file)) {
      done.notWritten = pictures_.folder->pathOf(name);
      return done;
    }
    done.listed.file = source_.name + "/" + name;
    done.listed.format = made.png->format;
    const FrameImage& image = made.picture.image;
    if (made.picture.left != 0 || image.width != work.header.width || image.height != work.header.height) {
      done.listed.pictureLeft = made.picture.left;
      done.listed.pictureWidth = image.width;
      done.listed.pictureHeight = image.height;
    }
    return done;
  }

  // The oldest entry's records from the workers; false where a picture could not be written.
  bool takeRecords(Workers& workers) {
    std::vector<RecordDone> records = workers.takeOldest();
    if (stopRequested()) return false;
    for (RecordDone& done : records) {
      if (done.notWritten) return output_.cannotWrite(*done.notWritten);
      if (done.listed.file) ++picturesWritten_;
      records_.push_back(std::move(done.listed));
    }
    return true;
  }

  // Lists, in entry order, each entry whose records are all done, with what
  // is to be said of its frames; false where its Aseprite file could not be written.
  bool listReadyEntries(OutputFile& manifest) {
    while (!pending_.empty() && pending_.front().recordsNeeded <= records_.size()) {
      PendingEntry& pending = pending_.front();
      ManifestEntry& listed = pending.listed;
      for (std::size_t frame = 0; frame < listed.frames.size(); ++frame) {
        ManifestFrame& written = listed.frames[frame];
        if (pending.unknownCompression[frame]) {
          errors_ << "qzgfx-sprites: warning: " << frameName(listed.entry, static_cast<int>(frame))
                  << ": unknown compression type " << written.compression << "; listed without a picture\n";
          continue;
        }
        const ListedRecord& shown = records_[*pending.records[frame]];
        written.file = shown.file;
        written.format = shown.format;
        written.pictureLeft = shown.pictureLeft;
        written.pictureWidth = shown.pictureWidth;
        written.pictureHeight = shown.pictureHeight;
        written.notCarried = shown.notCarried;
        if (written.file) ++framesWithPictures_;
        if (written.notCarried) {
          ++framesNotCarried_;
          errors_ << "qzgfx-sprites: warning: " << frameName(listed.entry, static_cast<int>(frame))
                  << ": an import of it would not draw it as the archive does: " << *written.notCarried << '\n';
        }
      }
      if (request_.withAseprite && !listed.sameShapeAs && !listed.frames.empty() && !writeAsepriteFile(listed))
        return false;
      writeText(manifest, manifestEntry(listed, entriesListed_++ == 0));
      progress_.entryDone();
      pending_.pop_front();
    }
    return true;
  }

  // The entry's frames as an Aseprite file too, which the manifest names for
  // an import to read in place of the pictures.
  bool writeAsepriteFile(ManifestEntry& listed) {
    const std::vector<EntryFrame> frames = entryFrames(reader_, listed.entry);
    char name[40];
    std::snprintf(name, sizeof name, "%s/%04d", source_.name.c_str(), listed.entry);
    const EntryAseprite made =
        entryAseprite(reader_.file(), frames, sameRecords(reader_), palette_, request_.framesPerSecond, name);
    if (made.notMade)
      errors_ << "qzgfx-sprites: warning: " << source_.opened.fileName << " entry " << listed.entry << ": "
              << *made.notMade << '\n';
    if (made.file.empty()) return true;
    const std::string file = asepriteName(listed.entry);
    if (!output_.write(pictures_, file, made.file)) return output_.cannotWrite(pictures_.folder->pathOf(file));
    listed.aseprite = source_.name + "/" + asepriteName(listed.entry);
    return true;
  }

  std::string frameName(int entry, int frame) const {
    return source_.opened.fileName + " entry " + std::to_string(entry) + " frame " + std::to_string(frame);
  }

  SourceArchive& source_;
  ArchiveReader& reader_;
  const Palette& palette_;
  const ExportRequest& request_;
  std::shared_ptr<const OutputFolder> root_;
  ExportOutput& output_;
  Progress& progress_;
  std::ostream& errors_;
  OutputPlace pictures_;
  // The first entry of each shape, by where it starts.
  std::unordered_map<FilePosition, int> shapes_;
  // The number of each frame record, in the order first met, by where it lies and its size.
  std::unordered_map<std::uint64_t, std::size_t> recordNumbers_;
  // What became of each record, by its number, as far as the workers are done.
  std::vector<ListedRecord> records_;
  std::deque<PendingEntry> pending_;
  int entriesListed_ = 0;
  int framesWithPictures_ = 0;
  int picturesWritten_ = 0;
  int framesNotCarried_ = 0;
};

// Whether the export may go ahead: each archive holds an entry of the range,
// and the output (where it is there) holds no earlier export of it, nor one
// that a stopped run left unfinished, or may replace it.
bool mayExport(const std::vector<SourceArchive>& sources, const ExportRequest& request, const OutputFolder* output,
               std::ostream& errors) {
  for (const SourceArchive& source : sources) {
    if (!rangeNamesAnEntry(source.opened.fileName, source.reader.entryCount(), request.entries, errors)) return false;
    if (request.force || output == nullptr) continue;
    const std::string mark = exportMark(source.name);
    if (output->standing(mark) != OutputFolder::Standing::Nothing) {
      errors << "qzgfx-sprites: " << utf8Name(request.output) << " holds an unfinished export of "
             << source.opened.fileName << ": a run that was stopped before it was done left it partly written, "
             << "and the files it had replaced in " << utf8Name(output->pathOf(mark))
             << "; give --force to export again, or export to another folder\n";
      return false;
    }
    if (const auto earlier = earlierExport(*output, source.name)) {
      errors << "qzgfx-sprites: " << utf8Name(request.output) << " already holds an export of "
             << source.opened.fileName << " (" << earlier->string()
             << "); give --force to replace it, and any edits made to it, or export to another folder\n";
      return false;
    }
  }
  return true;
}

}  // namespace

bool rangeNamesAnEntry(const std::string& fileName, int entryCount, const std::optional<EntryRange>& entries,
                       std::ostream& errors) {
  if (!entries || entries->first < entryCount) return true;
  errors << "qzgfx-sprites: " << fileName
         << (entryCount == 0 ? " holds no entries" : " holds entries 0 to " + std::to_string(entryCount - 1))
         << "; --entries " << entries->text() << " names none of them\n";
  return false;
}

int exportSprites(const ExportRequest& request, Progress& progress, std::ostream& errors) {
  const std::optional<Palette> palette = findPalette(request.gameFolder, errors);
  if (!palette) return 1;
  std::vector<SourceArchive> sources(request.archives.size());
  int entriesInAll = 0;
  const EntryRange range = request.entries.value_or(EntryRange{});
  for (std::size_t at = 0; at < sources.size(); ++at) {
    sources[at].name = request.archives[at];
    const auto opened = openArchive(request.gameFolder, sources[at].name, sources[at].reader, errors);
    if (!opened) return 1;
    sources[at].opened = *opened;
    const ArchiveReader& reader = sources[at].reader;
    for (int entry = range.first; entry <= std::min(range.last, reader.entryCount() - 1); ++entry)
      entriesInAll += reader.isEmpty(entry) ? 0 : 1;
  }
  std::shared_ptr<const OutputFolder> root = OutputFolder::open(request.output, false);
  if (!mayExport(sources, request, root.get(), errors)) return 1;
  progress.start(entriesInAll);
  ExportOutput output(errors);
  int framesNotCarried = 0;
  const bool exported = output.keepIf([&] {
    if (!root) root = output.openFolder(request.output);
    if (!root) return false;
    for (SourceArchive& source : sources) {
      ArchiveExport archive(source, *palette, request, root, output, progress, errors);
      if (!archive.run()) return false;
      framesNotCarried += archive.framesNotCarried();
    }
    return true;
  });
  if (!exported) return 1;
  if (framesNotCarried > 0) {
    errors << "qzgfx-sprites: " << framesNotCarried
           << (framesNotCarried == 1 ? " frame cannot be imported back exactly; the manifest marks it with"
                                     : " frames cannot be imported back exactly; the manifest marks each with")
           << " \"notCarried\"\n";
  }
  // A damaged archive says more than a frame that cannot come back.
  if (anyDamaged(sources)) return kDamagedArchive;
  return framesNotCarried > 0 ? kSomeFramesNotCarried : 0;
}

}  // namespace qzgfx::sprites

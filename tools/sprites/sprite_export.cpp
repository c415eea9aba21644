/*
 * Exports archives as folders of PNG pictures, each with a JSON manifest beside its folder.
 * exportSprites opens all the sources and runs mayExport before anything is made, then runs one
 * ArchiveExport for each archive. That walks the entries, lists repeated shapes by reference and
 * makes one picture for each frame record, however many frames share it. What gets made is noted
 * in a single ExportOutput, so a failure in a later archive also takes back the earlier ones. The
 * manifest is committed after the pictures it names.
 */
#include "sprite_export.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "archive/archive_reader.h"
#include "archive/game_archives.h"
#include "frame_capture.h"
#include "frame_png.h"
#include "frame_storage.h"
#include "game_sources.h"
#include "platform/binary_file.h"
#include "sprite_manifest.h"

namespace qzgfx {
namespace {

// The reader stays open from the checks until the export, which keeps references to both members.
struct SourceArchive {
  std::string name;
  ArchiveReader reader;
};

// The files and folders an export makes, so that a failure can take them away again.
class ExportOutput {
 public:
  explicit ExportOutput(std::ostream& errors) : errors_(errors) {}
  ExportOutput(const ExportOutput&) = delete;
  ExportOutput& operator=(const ExportOutput&) = delete;

  bool makeFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::vector<std::filesystem::path> missing;
    // Climbs until it meets a folder that exists, noting those that do not. A relative path ends
    // in an empty one; a root is its own parent, hence the break below.
    for (std::filesystem::path at = folder; !at.empty() && !std::filesystem::exists(at, error); at = at.parent_path()) {
      missing.push_back(at);
      if (at == at.parent_path()) break;
    }
    std::filesystem::create_directories(folder, error);
    // Turned round so that parents come before children. For out/shapes with neither there,
    // missing is out/shapes, out and made_ gets out, out/shapes; takeBack then removes the inner
    // one first. This is done before the error check, so folders made before a failure partway are
    // taken back too.
    made_.insert(made_.end(), missing.rbegin(), missing.rend());
    if (!error && std::filesystem::is_directory(folder, error)) return true;
    errors_ << "qzgfx-sprites: cannot make the folder " << folder.string()
            << (error ? ": " + error.message() : std::string()) << '\n';
    return false;
  }

  bool write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    OutputFile file;
    // Empty bytes stand for a picture that could not be made and fail before a file is created.
    if (!bytes.empty() && file.create(path, StreamTarget::Written)) {
      file.write(bytes);
      if (commit(file)) return true;
    }
    return cannotWrite(path);
  }

  // A file that was there is the user's, and so is whatever is not a
  // regular file: a failed export leaves them.
  bool commit(OutputFile& file) {
    if (!file.commit()) return false;
    // Only after the commit, and just for a file this export brought into being.
    if (file.madeFile()) made_.push_back(*file.madeFile());
    return true;
  }

  bool cannotWrite(const std::filesystem::path& path) {
    errors_ << "qzgfx-sprites: cannot write " << path.string() << '\n';
    return false;
  }

  // Takes away what was made, newest first, and leaves folders that hold other files.
  void takeBack() {
    std::error_code error;
    // With an error code, remove does not throw; it fails on a folder that is not empty and the
    // loop goes on to the next.
    for (auto at = made_.rbegin(); at != made_.rend(); ++at) std::filesystem::remove(*at, error);
    made_.clear();
  }

 private:
  std::ostream& errors_;
  std::vector<std::filesystem::path> made_;
};

std::string pictureName(int entry, int frame) {
  char name[32];
  // The widths are minimums, so larger numbers grow instead of being cut: 5 and 2 give
  // 0005_02.png, 12345 and 100 give 12345_100.png.
  std::snprintf(name, sizeof name, "%04d_%02d.png", entry, frame);
  return name;
}

// Whether a name is one an export gives a picture: 0005_02.png.
bool isPictureName(const std::string& name) {
  // Gives the position of the first character from at onwards that is not a digit, or the name's
  // length.
  const auto digitsFrom = [&name](std::size_t at) {
    std::size_t end = at;
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])) != 0) ++end;
    return end;
  };
  const std::size_t underscore = digitsFrom(0);
  // At least four digits before the underscore, as pictureName pads to four. In 0005_02.png it is
  // at 4.
  if (underscore < 4 || underscore >= name.size() || name[underscore] != '_') return false;
  const std::size_t dot = digitsFrom(underscore + 1);
  // At least two digits must follow, and then exactly ".png": in 0005_02.png the dot is at 7,
  // which is 4 + 3. A name such as 0005_2.png is not one of ours.
  return dot >= underscore + 3 && name.substr(dot) == ".png";
}

// Where an earlier export of the archive lies in the output, if one does.
std::optional<std::filesystem::path> earlierExport(const std::filesystem::path& output, const std::string& name) {
  std::error_code error;
  const std::filesystem::path manifest = output / (name + ".json");
  // symlink_status does not follow links, so a link that leads nowhere still counts as a manifest,
  // and so does a path whose status cannot be read. The doubtful cases thus ask for --force.
  if (std::filesystem::symlink_status(manifest, error).type() != std::filesystem::file_type::not_found) return manifest;
  // A missing folder sets the error and gives an end iterator, so the loop does not run.
  for (const auto& entry : std::filesystem::directory_iterator(output / name, error)) {
    if (isPictureName(entry.path().filename().string())) return entry.path();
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

// Works on the frame the reader has loaded at the moment; it must not load another, because the
// caller goes on using the same header.
RecordExport exportRecord(ArchiveReader& reader, const Palette& palette) {
  const FrameHeader& header = reader.header();
  RecordExport made;
  made.picture = captureFrame(reader.file(), header, reader.rows());
  const bool drawn = made.picture.image.width > 0 && made.picture.image.height > 0;
  if (drawn) made.png = framePng(made.picture.image, palette);
  // The import's own storing, tried where the rows might not fit: it tells
  // whether the frame comes back.
  const int rows = std::max<int>(header.height, 0);
  // An upper bound that takes each row at its longest. With 200 rows and a longest row of 400
  // bytes it is 18 + 200 * 402 = 80418.
  const std::size_t mostBytes =
      18 + static_cast<std::size_t>(rows) * (2 + longestDrawnRowBytes(drawn ? made.picture.image.width : header.width));
  // Below both limits the record is sure to fit, so the trial is skipped; notCarried stays empty,
  // which means the frame comes back.
  if (rows <= kRowStartCapacity && mostBytes <= kLargestFrameRecord) return made;
  std::string problem;
  std::string note;
  const FrameFields fields{header.compression, header.width, header.height, header.xOffset, header.yOffset};
  // A frame that draws nothing is tried without a picture. The stored bytes are dropped: what
  // counts is whether there are any, and the reason if not.
  if (!storedFrameRecord(fields, drawn ? &made.picture : nullptr, problem, note)) made.notCarried = problem;
  return made;
}

// What the manifest says of a frame record, for every frame that shares it.
struct ListedRecord {
  // Empty when the frame draws nothing and so has no picture.
  std::optional<std::string> file;
  PictureFormat format = PictureFormat::Indexed;
  int pictureLeft = 0;
  // Width and height are set together, and only where the picture's rectangle differs from the
  // frame's.
  std::optional<int> pictureWidth;
  std::optional<int> pictureHeight;
  std::optional<std::string> notCarried;
};

std::uint64_t recordKey(FilePosition start, std::int32_t size) {
  // Start in the upper half, size in the lower: start 2 and size 16 give 0x0000000200000010. Going
  // through 32 unsigned bits first matters for a negative size, whose sign would otherwise fill
  // the upper half and wipe out the start.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(start)) << 32) | static_cast<std::uint32_t>(size);
}

// Exports one archive, in one call of run. It holds references to nearly everything it is given,
// so those objects must outlive it. Its maps start empty, so shapes and records are shared within
// an archive and never between two.
class ArchiveExport {
 public:
  ArchiveExport(SourceArchive& source, const Palette& palette, const ExportRequest& request, ExportOutput& output,
                Progress& progress, std::ostream& errors)
      : source_(source),
        reader_(source.reader),
        palette_(palette),
        request_(request),
        output_(output),
        progress_(progress),
        errors_(errors),
        pictureFolder_(request.output / source.name) {}

  bool run() {
    // Before the manifest, because making the picture folder also makes the output folder the
    // manifest lies in.
    if (!output_.makeFolder(pictureFolder_)) return false;
    ManifestSummary summary{source_.name, reader_.entryCount(), {}, palette_};
    // Lists the empty entries of the whole archive, even when the request names a smaller range.
    for (int entry = 0; entry < reader_.entryCount(); ++entry) {
      if (reader_.isEmpty(entry)) summary.emptyEntries.push_back(entry);
    }
    const std::filesystem::path manifestPath = request_.output / (source_.name + ".json");
    OutputFile manifest;
    if (!manifest.create(manifestPath, StreamTarget::Written)) return output_.cannotWrite(manifestPath);
    writeText(manifest, manifestOpening(summary));
    const EntryRange range = request_.entries.value_or(EntryRange{});
    // The range may reach past the end: in an archive of 100 entries, 90-200 stops at 99.
    const int last = std::min(range.last, reader_.entryCount() - 1);
    int entriesListed = 0;
    for (int entry = range.first; entry <= last; ++entry) {
      if (reader_.isEmpty(entry)) continue;
      ManifestEntry listed{entry, {}, {}};
      // Leaving here means the manifest is never committed; taking back the pictures already
      // written is the caller's part.
      if (!listEntry(listed)) return false;
      // The flag is true for the first entry listed, which need not be entry 0.
      writeText(manifest, manifestEntry(listed, entriesListed++ == 0));
      // Called for each entry that is not empty, repeated shapes included, to match the total
      // exportSprites counted.
      progress_.entryDone();
    }
    writeText(manifest, manifestClosing(summary, entriesListed > 0));
    // Last, so that a committed manifest does not name pictures that failed to be written.
    if (!output_.commit(manifest)) return output_.cannotWrite(manifestPath);
    std::string line = archivePath(source_.name) + ": " + std::to_string(framesWithPictures_) + " frames of " +
                       std::to_string(entriesListed) + " entries written to " + pictureFolder_.string() +
                       ", listed in " + manifestPath.string();
    if (picturesWritten_ < framesWithPictures_)
      line += " (" + std::to_string(picturesWritten_) + " pictures: frames that share a record share its picture)";
    progress_.report(line);
    return true;
  }

  int framesNotCarried() const { return framesNotCarried_; }

 private:
  static void writeText(OutputFile& file, const std::string& text) {
    file.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  }

  bool listEntry(ManifestEntry& listed) {
    // try_emplace stores this entry if its start is new and otherwise finds the earlier one. If
    // entries 4 and 9 start at the same place, 9 is listed as the same shape as 4, without frames,
    // and its frames are not counted. In a limited range the first one is the first inside that
    // range.
    const auto [shape, isNew] = shapes_.try_emplace(reader_.entryStart(listed.entry), listed.entry);
    if (!isNew) {
      listed.sameShapeAs = shape->second;
      return true;
    }
    const int frames = reader_.loadShape(listed.entry);
    for (int frame = 0; frame < frames; ++frame) {
      ManifestFrame& written = listed.frames.emplace_back();
      const FrameHeaderRead read = reader_.loadFrame(frame);
      const FrameHeader& header = reader_.header();
      // Set before the check, as it is the one field listed for a frame whose compression is
      // unknown.
      written.compression = header.compression;
      if (read == FrameHeaderRead::UnknownCompression) {
        errors_ << "qzgfx-sprites: warning: " << frameName(listed.entry, frame) << ": unknown compression type "
                << header.compression << "; listed without a picture\n";
        continue;
      }
      written.width = header.width;
      written.height = header.height;
      written.xOffset = header.xOffset;
      written.yOffset = header.yOffset;
      // Start and size both count: frames that start at the same place but differ in size are
      // separate records.
      const std::uint64_t key = recordKey(reader_.frameStart(frame), reader_.frameSize(frame));
      auto record = records_.find(key);
      if (record == records_.end()) {
        // Relies on this frame still being the one loaded in the reader.
        const auto made = listRecord(listed.entry, frame);
        // Empty here means a picture could not be written, which ends the export; a record without
        // a picture is no failure.
        if (!made) return false;
        record = records_.emplace(key, *made).first;
      }
      const ListedRecord& shown = record->second;
      written.file = shown.file;
      written.format = shown.format;
      written.pictureLeft = shown.pictureLeft;
      written.pictureWidth = shown.pictureWidth;
      written.pictureHeight = shown.pictureHeight;
      written.notCarried = shown.notCarried;
      // Counts frames and not files, so frames that share a picture add one each.
      if (written.file) ++framesWithPictures_;
      // The warning and the count also go by frame: a record shared by three frames gives three of
      // each.
      if (written.notCarried) {
        ++framesNotCarried_;
        errors_ << "qzgfx-sprites: warning: " << frameName(listed.entry, frame)
                << ": an import of it would not draw it as the archive does: " << *written.notCarried << '\n';
      }
    }
    return true;
  }

  // The first frame of a record: its picture is written under that frame's name.
  std::optional<ListedRecord> listRecord(int entry, int frame) {
    const FrameHeader& header = reader_.header();
    RecordExport made = exportRecord(reader_, palette_);
    ListedRecord listed;
    listed.notCarried = std::move(made.notCarried);
    // Nothing drawn: the record is listed without a file, but keeps its reason if an import would
    // fail.
    if (!made.png) return listed;
    const std::string name = pictureName(entry, frame);
    if (!output_.write(pictureFolder_ / name, made.png->file)) return std::nullopt;
    ++picturesWritten_;
    // Relative to the folder the manifest is in and always with a forward slash, whatever the
    // platform uses.
    listed.file = source_.name + "/" + name;
    listed.format = made.png->format;
    const FrameImage& image = made.picture.image;
    // A frame of 20x10 whose picture starts at -1 and is 22 wide gets left -1, width 22 and height
    // 10. When the two rectangles agree, the fields stay unset and the frame's own size holds.
    if (made.picture.left != 0 || image.width != header.width || image.height != header.height) {
      listed.pictureLeft = made.picture.left;
      listed.pictureWidth = image.width;
      listed.pictureHeight = image.height;
    }
    return listed;
  }

  std::string frameName(int entry, int frame) const {
    return archivePath(source_.name) + " entry " + std::to_string(entry) + " frame " + std::to_string(frame);
  }

  SourceArchive& source_;
  ArchiveReader& reader_;
  const Palette& palette_;
  const ExportRequest& request_;
  ExportOutput& output_;
  Progress& progress_;
  std::ostream& errors_;
  std::filesystem::path pictureFolder_;
  // The first entry of each shape, by where it starts.
  std::unordered_map<FilePosition, int> shapes_;
  // What became of each frame record, by where it lies and its size.
  std::unordered_map<std::uint64_t, ListedRecord> records_;
  // The first counts frames that have a picture, the second the files behind them; the gap between
  // them is what sharing saved.
  int framesWithPictures_ = 0;
  int picturesWritten_ = 0;
  int framesNotCarried_ = 0;
};

std::string rangeText(const EntryRange& range) {
  std::string text = std::to_string(range.first);
  // A single entry prints as "5", a longer range as "5-9".
  if (range.last == range.first) return text;
  text += '-';
  text += std::to_string(range.last);
  return text;
}

// Whether the export may go ahead: each archive holds an entry of the range,
// and the output holds no earlier export of it, or may replace it.
bool mayExport(const std::vector<SourceArchive>& sources, const ExportRequest& request, std::ostream& errors) {
  for (const SourceArchive& source : sources) {
    const int entries = source.reader.entryCount();
    // Testing first is enough, because run cuts the end to the archive. With 40 entries, 39-60
    // goes ahead and 40-60 is refused.
    if (request.entries && request.entries->first >= entries) {
      errors << "qzgfx-sprites: " << archivePath(source.name)
             << (entries == 0 ? " holds no entries" : " holds entries 0 to " + std::to_string(entries - 1))
             << "; --entries " << rangeText(*request.entries) << " names none of them\n";
      return false;
    }
    // force lifts the check for an earlier export, but not the range check above.
    if (request.force) continue;
    if (const auto earlier = earlierExport(request.output, source.name)) {
      errors << "qzgfx-sprites: " << request.output.string() << " already holds an export of "
             << archivePath(source.name) << " (" << earlier->string()
             << "); give --force to replace it, and any edits made to it, or export to another folder\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int exportSprites(const ExportRequest& request, Progress& progress, std::ostream& errors) {
  const std::optional<Palette> palette = findPalette(request.gameFolder, errors);
  if (!palette) return 1;
  // Sized once and not grown later, so the references ArchiveExport takes stay valid.
  std::vector<SourceArchive> sources(request.archives.size());
  int entriesInAll = 0;
  const EntryRange range = request.entries.value_or(EntryRange{});
  // Opens all the archives before any output is made, so one that is missing or unreadable stops
  // the run with nothing to take back.
  for (std::size_t at = 0; at < sources.size(); ++at) {
    sources[at].name = request.archives[at];
    const auto path = findArchive(request.gameFolder, sources[at].name, errors);
    if (!path) return 1;
    if (!sources[at].reader.open(*path)) {
      errors << "qzgfx-sprites: cannot read " << path->string() << '\n';
      return 1;
    }
    const ArchiveReader& reader = sources[at].reader;
    // Uses the same bounds and the same test for empty entries as run, so that progress ends at
    // its total.
    for (int entry = range.first; entry <= std::min(range.last, reader.entryCount() - 1); ++entry)
      entriesInAll += reader.isEmpty(entry) ? 0 : 1;
  }
  if (!mayExport(sources, request, errors)) return 1;
  progress.start(entriesInAll);
  // Shared by all the archives, so takeBack below also removes what the finished ones made.
  ExportOutput output(errors);
  int framesNotCarried = 0;
  for (SourceArchive& source : sources) {
    ArchiveExport archive(source, *palette, request, output, progress, errors);
    if (!archive.run()) {
      output.takeBack();
      return 1;
    }
    framesNotCarried += archive.framesNotCarried();
  }
  if (framesNotCarried == 0) return 0;
  errors << "qzgfx-sprites: " << framesNotCarried
         << " frames cannot be imported back exactly; the manifest marks each with \"notCarried\"\n";
  // The export itself is complete and its files stay; the status tells a caller that some frames
  // would not come back the same.
  return kSomeFramesNotCarried;
}

}  // namespace qzgfx

/*
 * Turns an export's manifest and its pictures back into a game archive, held in memory until the
 * end and then written in one go. The manifest is opened first, and what it says of the export
 * decides whether the import may go ahead. Its entries are then read one by one: an entry becomes
 * a note to share another's shape, a shape from its Aseprite file, or a shape built from its
 * frames' records. Sharing is settled after the last entry is read, then a base archive fills in
 * the entries outside the export. The archive that is replaced is kept last, just before the
 * write, so an earlier failure leaves the output as it was.
 */
#include "sprites/sprite_import.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/archive_layout.h"
#include "archive/archive_writer.h"
#include "archive/shape_frames.h"
#include "common/command_line.h"
#include "common/utf8_paths.h"
#include "platform/input_file.h"
#include "platform/little_endian.h"
#include "platform/output_file.h"
#include "platform/stop_request.h"
#include "sprites/aseprite_import.h"
#include "sprites/frame_png.h"
#include "sprites/frame_storage.h"
#include "sprites/game_archive_copy.h"
#include "sprites/import_base.h"
#include "sprites/import_pictures.h"
#include "sprites/nearest_colours.h"
#include "sprites/sprite_manifest.h"

namespace qzgfx::sprites {
namespace {

// Positions in the archive are 32-bit signed numbers.
constexpr std::size_t kLargestArchiveBytes = 0x7FFFFFFF;

// The manifest is the user's own choice: what is wrong with it is said.
std::string cannotRead(const std::filesystem::path& path) {
  // The error code overload is used so that a path that cannot be looked up throws nothing: its
  // status then counts as not existing, and the message ends after the name. A folder is not a
  // regular file either, so it is tested first below to get its own wording.
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  const bool other = std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
  return "cannot read " + utf8Name(path) +
         (std::filesystem::is_directory(status) ? ": it is a folder"
          : other                               ? ": it is not a regular file"
                                                : "");
}

// What makes two frames of a shape the same frame, so that they share one record.
std::string frameKey(const ManifestFrame& frame) {
  // The numbers follow the name, each after a zero byte, so that widths and heights such as 1, 23
  // and 12, 3 stay apart. Missing sizes get values that no 16-bit size has, and the leading 1 or 0
  // tells an empty file name from none. A frame property that changes the stored record has to be
  // added here, or two different frames would be stored as one.
  std::string key = frame.file.value_or(std::string());
  for (const int value :
       {frame.file ? 1 : 0, frame.width.value_or(-65536), frame.height.value_or(-65536),
        static_cast<int>(frame.xOffset), static_cast<int>(frame.yOffset), static_cast<int>(frame.compression),
        frame.pictureLeft, frame.pictureWidth.value_or(-1), frame.pictureHeight.value_or(-1)})
    key += '\0' + std::to_string(value);
  return key;
}

// A frame's width and height are 16-bit numbers in its header.
constexpr int kLargestFrameSide = 32767;

// Builds frame records for the whole import. It carries what must outlast one entry: the pictures
// read, the records kept for reuse and the totals for the summary. Its methods report their own
// failures, so a caller that gets nothing back just stops.
class Importer {
 public:
  Importer(const std::filesystem::path& manifestPath, const Palette& palette, InputFolder::Reach reach, bool nearest,
           std::ostream& errors)
      : manifestPath_(manifestPath),
        colours_(widenedPalette(palette)),
        nearest_(nearest ? std::make_optional<NearestColours>(colours_) : std::nullopt),
        pictures_(manifestPath.parent_path(), reach, palette, nearest_ ? &*nearest_ : nullptr),
        errors_(errors) {}

  // The bytes of an entry's Aseprite file, read from where its pictures are.
  std::optional<std::vector<std::uint8_t>> asepriteFile(const ManifestEntry& entry) {
    // The entry must name an Aseprite file, as the name is used without a test; importSprites asks
    // for it first.
    std::string problem;
    auto bytes = pictures_.readFile(*entry.aseprite, "an Aseprite file", problem);
    if (!bytes)
      fail(utf8Name(manifestPath_) + ": entry " + std::to_string(entry.entry) + " (" + *entry.aseprite + ")", problem);
    return bytes;
  }

  // The frame's record, built and checked as soon as its picture is read.
  std::optional<std::vector<std::uint8_t>> frameRecord(const ManifestFrame& frame, const std::string& where) {
    // A size the manifest leaves out starts as 0 and is filled in by readPicture, which may also
    // change a given size. The record and its key must therefore be made from these fields after
    // that call, not from the manifest's frame.
    FrameHeader fields{frame.compression, static_cast<std::int16_t>(frame.width.value_or(0)),
                       static_cast<std::int16_t>(frame.height.value_or(0)), frame.xOffset, frame.yOffset};
    std::string problem;
    std::string note;
    std::shared_ptr<const ImportedPicture> picture;
    std::string place = where;
    if (frame.file) {
      place += " (" + *frame.file + ")";
      picture = readPicture(frame, fields, place);
      if (!picture) return std::nullopt;
    }
    // Frames that differ from one before only in their offsets take its record.
    std::string key;
    // The key starts with the file's device and number, so two names for one file find the same
    // record. Device 5, file 77, compression 1, size 40x30 and left 0 give 5:77:1:40:30:0. The
    // offsets are left out because they are put into the record afterwards; whatever else shapes a
    // record must be in the key. A frame without a picture has no key and is built each time.
    if (picture) {
      key = std::to_string(picture->file.device) + ':' + std::to_string(picture->file.number);
      for (const int value : {static_cast<int>(fields.compression), static_cast<int>(fields.width),
                              static_cast<int>(fields.height), frame.pictureLeft})
        key += ':' + std::to_string(value);
      if (const auto found = records_.find(key); found != records_.end()) {
        // A copy is changed, so that the kept record stays as it was built. Both offsets must be
        // put in, since those it holds belong to the frame it was built for.
        std::vector<std::uint8_t> record = found->second.record;
        putUInt16(record, kXOffsetOffset, static_cast<std::uint16_t>(fields.xOffset));
        putUInt16(record, kYOffsetOffset, static_cast<std::uint16_t>(fields.yOffset));
        // The note is said again because it holds for this frame too, under its own name.
        if (!found->second.note.empty()) warn(place, found->second.note);
        return record;
      }
    }
    // The picture as it was read, or a copy where its column 0 lies elsewhere on the frame.
    std::optional<FramePicture> moved;
    // Stays null for a frame without a picture, which is then stored from its header fields alone.
    const FramePicture* framed = picture ? &picture->picture : nullptr;
    if (picture && frame.pictureLeft != 0)
      framed = &moved.emplace(FramePicture{picture->picture.image, frame.pictureLeft});
    auto record = storedFrameRecord(fields, framed, problem, note);
    if (!record) return fail(place, problem);
    if (!note.empty()) warn(place, note);
    if (picture) {
      // The records of a few thousand frames are kept; then the oldest go.
      if (recordBytesKept_ + record->size() > kMostRecordBytesKept) {
        // All kept records go at once and the count restarts with them. This costs time but
        // changes no result: a dropped record is built again when a frame next needs it. The test
        // comes before the new record is added, so a single record above the limit is still kept.
        records_.clear();
        recordBytesKept_ = 0;
      }
      records_[key] = {*record, note};
      recordBytesKept_ += record->size();
    }
    return record;
  }

  void warn(const std::string& where, const std::string& what) {
    errors_ << "qzgfx-sprites: warning: " << where << ": " << what << '\n';
  }

  // Returns nullopt so that a method with an optional result can report and give up in one
  // statement. Callers that return a bool or a pointer ignore it and return their own failure.
  std::nullopt_t fail(const std::string& where, const std::string& what) {
    errors_ << "qzgfx-sprites: " << where << ": " << what << '\n';
    return std::nullopt;
  }

  std::string frameName(int entry, std::size_t frame) const {
    return utf8Name(manifestPath_) + ": entry " + std::to_string(entry) + ", frame " + std::to_string(frame);
  }

  // What --nearest did in all, for the summary; empty where it moved nothing.
  std::string nearestSummary() const {
    if (framesMoved_ == 0) return "";
    char farthest[32];
    std::snprintf(farthest, sizeof farthest, "%.1f", farthestMoved_);
    return std::to_string(pixelsMoved_) + " pixels of " + std::to_string(framesMoved_) +
           (framesMoved_ == 1 ? " frame" : " frames") + " took the nearest palette colour, by at most " + farthest;
  }

 private:
  // A picture of another size than the manifest gives its frame: the frame
  // takes the picture's size and keeps its offsets from its top-left pixel.
  bool takeNewSize(const ManifestFrame& frame, const FrameImage& png, FrameHeader& fields, const std::string& place) {
    // Tested before the casts to 16 bits below, where a side of 32768 would turn into -32768.
    if (png.width > kLargestFrameSide || png.height > kLargestFrameSide) {
      fail(place, "the PNG is " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                      ", larger than a frame's " + std::to_string(kLargestFrameSide) + "x" +
                      std::to_string(kLargestFrameSide));
      return false;
    }
    warn(place, "the PNG is " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                    " where the manifest says " + std::to_string(*frame.width) + "x" + std::to_string(*frame.height) +
                    "; the frame becomes " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                    ", its offsets (" + std::to_string(frame.xOffset) + ", " + std::to_string(frame.yOffset) +
                    ") kept from its top-left corner");
    fields.width = static_cast<std::int16_t>(png.width);
    fields.height = static_cast<std::int16_t>(png.height);
    return true;
  }

  // Says how far --nearest moved the pixels of the picture just read.
  void sayNearest(const std::string& place) {
    // The figures come from the one NearestColours that all pictures share, so this has to follow
    // the read it speaks of, before another picture is read.
    if (!nearest_) return;
    const NearestColours::Moved moved = nearest_->takeMoved();
    if (moved.pixels == 0) return;
    char farthest[32];
    std::snprintf(farthest, sizeof farthest, "%.1f", moved.farthest);
    warn(place, std::to_string(moved.pixels) + " pixels of " + std::to_string(moved.colours) +
                    (moved.colours == 1 ? " colour" : " colours") +
                    " not in the palette took the nearest palette colour, by at most " + farthest +
                    " (the distance in red, green and blue, 0 to 255 each)");
    ++framesMoved_;
    pixelsMoved_ += moved.pixels;
    farthestMoved_ = std::max(farthestMoved_, moved.farthest);
  }

  // The picture of a frame, which also gives the sizes the manifest leaves out.
  // What is said of a picture is said for the first frame that names it.
  std::shared_ptr<const ImportedPicture> readPicture(const ManifestFrame& frame, FrameHeader& fields,
                                                     const std::string& place) {
    std::string problem;
    bool readNow = false;
    auto picture = pictures_.read(*frame.file, problem, readNow);
    if (!picture) {
      // This looks for the wording of the message that reading a picture gives. If that wording
      // changes, the hint about --nearest is silently lost.
      if (!nearest_ && problem.find("is not in the game palette") != std::string::npos)
        problem += "; give --nearest to take the nearest palette colour for it";
      fail(place, problem);
      return nullptr;
    }
    const FrameImage& image = picture->picture.image;
    // The picture's own size in the manifest goes before the frame's, and a size given nowhere is
    // taken from the PNG and so cannot differ. A 40x30 frame listed with a 12x30 picture needs a
    // PNG of 12x30, and one of 14x30 is refused. Without a listed picture size or left edge, a PNG
    // of 44x30 makes the same frame 44 wide.
    const int expectedWidth = frame.pictureWidth.value_or(frame.width.value_or(image.width));
    const int expectedHeight = frame.pictureHeight.value_or(frame.height.value_or(image.height));
    // Only a picture that is the frame's own rectangle can give the frame its size.
    const bool ownRectangle = !frame.pictureWidth && !frame.pictureHeight && frame.pictureLeft == 0;
    if ((expectedWidth != image.width || expectedHeight != image.height) && ownRectangle) {
      if (!takeNewSize(frame, image, fields, place)) return nullptr;
    } else if (expectedWidth != image.width || expectedHeight != image.height) {
      fail(place, "the PNG is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                      " but the manifest says " + std::to_string(expectedWidth) + "x" + std::to_string(expectedHeight));
      return nullptr;
    }
    if (!frame.width) fields.width = static_cast<std::int16_t>(image.width);
    if (!frame.height) fields.height = static_cast<std::int16_t>(image.height);
    // Frames that name a picture already read skip these warnings, but the size checks above run
    // for each frame, as frames may give different sizes for one file.
    if (readNow) {
      for (const std::string& choice : picture->choices) warn(place, choice);
      sayNearest(place);
      // Starts at the first pixel of the first row past the capacity, so a picture with no more
      // rows than that skips the loop. The multiplication is done in size_t to keep a large
      // picture from overflowing an int. Transparent pixels there are passed over, and the first
      // drawn one is enough for one warning.
      for (std::size_t at = static_cast<std::size_t>(kRowStartCapacity) * image.width; at < image.pixels.size(); ++at) {
        if (image.pixels[at] == FrameImage::kTransparent) continue;
        warn(place, "the rows from " + std::to_string(kRowStartCapacity) +
                        " on are stored, but the viewer draws only the first " + std::to_string(kRowStartCapacity));
        break;
      }
    }
    return picture;
  }

  // A record, and what was said of its frame.
  struct KeptRecord {
    std::vector<std::uint8_t> record;
    // Kept beside the record so that frames that reuse it get the same warning; empty where there
    // was nothing to say.
    std::string note;
  };
  // 64 MiB, counted over the record bytes alone, without the keys and notes.
  static constexpr std::size_t kMostRecordBytesKept = std::size_t{64} << 20;

  std::filesystem::path manifestPath_;
  // The order of this member and the next two matters: members are initialised as declared,
  // nearest_ is built from colours_, and pictures_ is given a pointer to what nearest_ holds, or
  // null without --nearest.
  std::array<RgbColour, kPaletteEntries> colours_;
  std::optional<NearestColours> nearest_;
  ImportPictures pictures_;
  std::unordered_map<std::string, KeptRecord> records_;
  // The sum of the record sizes in records_, so both must change together.
  std::size_t recordBytesKept_ = 0;
  std::ostream& errors_;
  // These totals grow when a picture is read, not for each frame that shows it, so frames that
  // share a picture count once.
  int framesMoved_ = 0;
  std::size_t pixelsMoved_ = 0;
  double farthestMoved_ = 0;
};

// Where an import may write: an export of some entries alone only onto the
// archive they came from, and the game's own archive only when forced.
bool mayImport(const ImportRequest& request, const ManifestSummary& summary, std::ostream& errors) {
  // Both refusals come before any picture is read or anything is written, so a refused import
  // changes nothing.
  if (summary.entriesExported && !request.onto) {
    const EntryRange& range = *summary.entriesExported;
    const bool one = range.first == range.last;
    errors << "qzgfx-sprites: " << utf8Name(request.manifest) << " is an export of " << (one ? "entry " : "entries ")
           << range.text() << " alone, and an archive of " << (one ? "it" : "them")
           << " alone would leave every other entry empty; give --onto BASE.FLX, the archive "
           << (one ? "it came" : "they came") << " from (such as STATIC/"
           << (summary.archive.empty() ? std::string("QZSHAPES") : summary.archive) << ".FLX), to put "
           << (one ? "it" : "them") << " into a copy of it\n";
    return false;
  }
  if (!request.force && isGameArchive(request.output)) {
    errors << "qzgfx-sprites: " << utf8Name(request.output)
           << " is the game's own archive; give --force to replace it (the file it replaces is kept as "
           << utf8Name(keptArchiveName(request.output).filename()) << " beside it), or write to another file\n";
    return false;
  }
  return true;
}

}  // namespace

// Returns 0 once the archive is written, or 1 after a failure, whose message is on errors by then.
int importSprites(const ImportRequest& request, Progress& progress, std::ostream& errors) {
  const std::filesystem::path& manifestPath = request.manifest;
  const std::filesystem::path& output = request.output;
  ManifestFile manifest;
  std::string problem;
  const std::optional<ManifestSummary> summary = manifest.open(manifestPath, problem);
  if (!summary) {
    // An empty problem means that the file itself could not be read, so the path is looked at for
    // the reason; otherwise the problem tells what is wrong in the manifest.
    if (problem.empty()) {
      errors << "qzgfx-sprites: " << cannotRead(manifestPath) << '\n';
    } else {
      errors << "qzgfx-sprites: " << utf8Name(manifestPath) << ": " << problem << '\n';
    }
    return 1;
  }
  if (!mayImport(request, *summary, errors)) return 1;
  std::optional<BaseArchive> base;
  if (request.onto && !base.emplace().open(*request.onto, errors)) return 1;
  // The larger count wins, so that neither side loses entries at the end: a manifest of 100
  // entries put onto a base of 120 gives 120.
  const int entryCount = std::max(summary->entryCount, base ? base->entryCount() : 0);
  Importer importer(manifestPath, summary->palette,
                    request.picturesAnywhere ? InputFolder::Reach::Anywhere : InputFolder::Reach::Inside,
                    request.nearest, errors);
  ArchiveBuilder archive(static_cast<std::size_t>(entryCount));
  // Marks the entries that got a shape of their own. The sharing step below relies on it, and the
  // base is given it too.
  std::vector<bool> withFrames(static_cast<std::size_t>(entryCount));
  // Pairs of an entry and the one whose shape it takes, put aside because the other entry may come
  // later in the manifest.
  std::vector<std::pair<int, int>> sharing;
  progress.start(summary->listedEntries);
  const auto addShape = [&](int entry, const std::vector<std::uint8_t>& shape) {
    // Tested before the shape is added, so that positions still fit in 31 bits; an archive of
    // exactly 0x7FFFFFFF bytes passes.
    if (archive.size() + shape.size() > kLargestArchiveBytes) {
      errors << "qzgfx-sprites: the archive would be larger than 2 GiB\n";
      return false;
    }
    archive.addShape(static_cast<std::size_t>(entry), shape);
    withFrames[entry] = true;
    return true;
  };
  // Each shape is built and checked as soon as it is read, so that memory
  // holds the archive and one frame's picture, whatever the manifest claims.
  const bool read = manifest.readEntries(
      [&](ManifestEntry&& entry) {
        if (stopRequested()) return false;
        progress.entryDone();
        // The order of these cases sets which one wins: a shared shape goes before an Aseprite
        // file, and that before the listed frames.
        if (entry.sameShapeAs) {
          sharing.emplace_back(entry.entry, *entry.sameShapeAs);
          return true;
        }
        if (entry.aseprite) {
          const auto file = importer.asepriteFile(entry);
          if (!file) return false;
          const auto shape = asepriteShape(*file, entry, summary->palette, utf8Name(manifestPath), errors);
          return shape && addShape(entry.entry, *shape);
        }
        ShapeRecordBuilder shape(entry.frames.size());
        // Maps a frame's key to the first frame in this entry that had it. Where frames 0 and 2
        // have equal keys, frame 2 repeats frame 0's record, and its picture is neither looked up
        // nor warned about again. It starts empty for each entry, because repeatFrame refers to a
        // frame of the same shape.
        std::unordered_map<std::string, std::size_t> framesSeen;
        for (std::size_t frame = 0; frame < entry.frames.size(); ++frame) {
          const auto [seen, isNew] = framesSeen.try_emplace(frameKey(entry.frames[frame]), frame);
          if (!isNew) {
            shape.repeatFrame(seen->second);
            continue;
          }
          const std::string where = importer.frameName(entry.entry, frame);
          const auto record = importer.frameRecord(entry.frames[frame], where);
          if (!record) return false;
          // Tested after each frame, so that a shape that has grown too large ends the import
          // before its other pictures are read.
          if (shape.addFrame(*record) > kLargestFrameOffset) {
            importer.fail(where, "the shape is larger than the 16 MiB its frame table can reach");
            return false;
          }
        }
        return addShape(entry.entry, shape.bytes());
      },
      [&](const std::string& note) { importer.warn(utf8Name(manifestPath), note); }, problem);
  if (!read) {
    // Where a callback above ended the reading over a bad entry, its message is already written,
    // so this speaks up just when there is a problem text. A stop request gets its own message
    // below.
    if (!problem.empty()) errors << "qzgfx-sprites: " << utf8Name(manifestPath) << ": " << problem << '\n';
    if (const auto signal = stopRequest())
      errors << "qzgfx-sprites: stopped by " << *signal << "; nothing is written\n";
    return 1;
  }
  for (const auto& [entry, withEntry] : sharing) {
    // The entry named must have frames of its own. If 7 names 5 and 5 names 3, entry 5 is unmarked
    // and the import fails, so sharing goes one step deep. The count is the manifest's, not the
    // larger one, and the test is made before the base adds its entries, so a shape that is in the
    // base alone cannot be named.
    if (withEntry >= summary->entryCount || !withFrames[withEntry]) {
      importer.fail(utf8Name(manifestPath) + ": entry " + std::to_string(entry),
                    "\"sameShapeAs\" names entry " + std::to_string(withEntry) + ", which is not listed with frames");
      return 1;
    }
    archive.shareShape(static_cast<std::size_t>(entry), static_cast<std::size_t>(withEntry));
  }
  // An export of everything has no range, and the default range stands for all entries.
  const EntryRange imported = summary->entriesExported.value_or(EntryRange{});
  if (base && !base->addEntriesOutside(imported, archive, withFrames, kLargestArchiveBytes, errors)) return 1;
  // The base is closed before the archive is written, which may replace it:
  // Windows replaces no file that is held open.
  base.reset();
  std::string kept;
  // The old archive must be kept before the write below replaces it, and if that fails the import
  // ends with the output still in place. Where a copy was kept by an earlier import, the message
  // says that it still holds the archive from before that one.
  if (isGameArchive(output)) {
    bool keptBefore = false;
    const auto copy = keepGameArchive(output, keptBefore, errors);
    if (!copy) return 1;
    kept = keptBefore ? "; " + utf8Name(*copy) + " still keeps the archive as it was before the first import over it"
                      : "; the archive it replaces is kept as " + utf8Name(*copy);
  }
  if (!writeWholeFile(output, archive.take(), StreamTarget::Written)) {
    errors << "qzgfx-sprites: cannot write " << outputName(utf8Name(output)) << '\n';
    return 1;
  }
  std::string line = "archive of " + std::to_string(entryCount) + " entries written to " + outputName(utf8Name(output));
  if (request.onto && summary->entriesExported) {
    line += std::string(imported.first == imported.last ? " (entry " : " (entries ") + imported.text() + " from " +
            utf8Name(manifestPath) + ", the others as " + utf8Name(*request.onto) + " holds them)";
  }
  line += kept;
  if (const std::string moved = importer.nearestSummary(); !moved.empty()) line += "; " + moved;
  progress.report(line);
  return 0;
}

}  // namespace qzgfx::sprites

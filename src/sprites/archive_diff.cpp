/*
 * Compares two versions of the game's archives by what their frames draw, and reports the
 * differences as text or JSON. diffArchives drives one Comparison through its steps: findPairs
 * settles which files belong together, findColours and mayDrawPictures prepare for pictures,
 * comparePalettes and compare collect the differences, and a report prints them. The steps share
 * pairs_, which findPairs fills and compare completes with the entries that differ, so their order
 * matters. The return value tells sameness, difference and failure apart.
 */
#include "sprites/archive_diff.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/game_archives.h"
#include "archive/palette_file.h"
#include "common/game_files.h"
#include "common/text_case.h"
#include "common/utf8_paths.h"
#include "sprites/diff_picture.h"
#include "sprites/export_output.h"
#include "sprites/frame_capture.h"
#include "sprites/game_sources.h"

namespace qzgfx::sprites {
namespace {

using OrderedJson = nlohmann::ordered_json;
using Colours = std::array<RgbColour, kPaletteEntries>;

// The values index kChangeNames and the counts in reportText, so a new kind needs a place in both.
enum class Change { Added = 0, Removed = 1, Changed = 2 };

constexpr std::array<const char*, 3> kChangeNames = {"added", "removed", "changed"};

// What a frame's header says, and whether the viewer draws it.
struct FrameFacts {
  // Filled even for a frame that is not drawn, since its size, offsets and compression are
  // compared all the same.
  FrameHeader header;
  bool drawn = false;
};

// An added frame has just its now side filled and a removed one just its old side. The flags and
// the pixel count are worked out for Changed alone and keep their defaults otherwise.
struct FrameChange {
  int frame = 0;
  Change change = Change::Changed;
  bool moved = false;
  bool resized = false;
  std::int64_t pixelsChanged = 0;
  FrameFacts old;
  FrameFacts now;
};

// The frame count is 0 on a side that lacks the entry. For a changed entry, frames holds the
// frames that differ; for an added or removed one it holds them all.
struct EntryChange {
  int entry = 0;
  Change change = Change::Changed;
  int oldFrames = 0;
  int newFrames = 0;
  std::vector<FrameChange> frames;
};

// One archive on each side.
struct ArchivePair {
  std::string name;  // QZSHAPES, or the file's own name where it names no archive of the game
  std::filesystem::path oldFile;
  std::filesystem::path newFile;
  std::vector<EntryChange> entries;
};

std::string plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The archive of the game that a file's name names (QZSHAPES for qzshapes.flx).
const GameArchive* archiveNamedBy(const std::filesystem::path& file) {
  // The stem alone is compared, so the folder and the extension have no say in the kind.
  const std::string stem = utf8Name(file.stem());
  for (const GameArchive& archive : kGameArchives)
    if (equalIgnoringCase(stem, archive.name)) return &archive;
  return nullptr;
}

// A frame's picture, empty where it is not drawn.
FramePicture pictureOf(ArchiveReader& reader, int frame, FrameFacts& facts) {
  // loadFrame comes first, because the header and rows taken from the reader below belong to the
  // frame it loaded last.
  facts.drawn = reader.loadFrame(frame) == FrameHeaderRead::Read;
  facts.header = reader.header();
  if (!facts.drawn) return {};
  return captureFrame(reader.file(), reader.header(), reader.rows());
}

// The pixels, over the columns of both frames from their corners, drawn on
// one side and not the other or in another colour.
std::int64_t pixelsChanged(const FramePicture& old, const FramePicture& now) {
  // A place outside a picture reads as transparent, so frames of different sizes can be compared
  // over one area. Rows start at 0 in both pictures; columns are shifted by each picture's left.
  const auto at = [](const FramePicture& picture, int column, int row) {
    const int x = column - picture.left;
    if (x < 0 || x >= picture.image.width || row >= picture.image.height) return FrameImage::kTransparent;
    return picture.image.at(x, row);
  };
  // With one picture over columns -2 to 1 and the other over 0 to 3, the loop runs from -2 up to,
  // but not including, 4. If each has one row of the same solid colour, columns -2, -1, 2 and 3
  // differ and the result is 4.
  const int left = std::min(old.left, now.left);
  const int right = std::max(old.left + old.image.width, now.left + now.image.width);
  const int bottom = std::max(old.image.height, now.image.height);
  std::int64_t changed = 0;
  for (int row = 0; row < bottom; ++row)
    for (int column = left; column < right; ++column) changed += at(old, column, row) != at(now, column, row) ? 1 : 0;
  return changed;
}

// Entry 7, frame 3 becomes 0007_03.png. The zeros keep the names in order when sorted as text, up
// to entry 9999 and frame 99; larger numbers just make the name longer.
std::string pictureName(int entry, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d_%02d.png", entry, frame);
  return name;
}

// Holds the state of one comparison. The public steps return false after a failure, and the caller
// must then stop, since later steps build on what earlier ones stored.
class Comparison {
 public:
  Comparison(const DiffRequest& request, Progress& progress, std::ostream& errors)
      : request_(request), progress_(progress), errors_(errors), output_(errors) {}

  // The archives to compare, each found on both sides; false, said, where one is not there.
  bool findPairs() {
    std::error_code error;
    // With an error code, a path that is missing counts as no folder instead of throwing, and goes
    // on to the check for a readable file.
    const bool oldFolder = std::filesystem::is_directory(request_.oldPath, error);
    const bool newFolder = std::filesystem::is_directory(request_.newPath, error);
    for (const auto& [path, folder] :
         {std::pair{request_.oldPath, oldFolder}, std::pair{request_.newPath, newFolder}}) {
      if (!folder && !isReadableFile(path)) return fail("cannot read " + utf8Name(path));
    }
    if (oldFolder && newFolder) {
      // Set when both sides are folders, the one case in which palettes are compared and reported.
      folders_ = true;
      for (const std::string& name : archivesNamed(request_.archive.empty() ? kAllArchives : request_.archive)) {
        ArchivePair pair{name, {}, {}, {}};
        if (!findIn(request_.oldPath, name, pair.oldFile) || !findIn(request_.newPath, name, pair.newFile))
          return false;
        pairs_.push_back(std::move(pair));
      }
      return true;
    }
    // A file on one side at least: the archive's kind comes from its name or from --archive.
    const GameArchive* oldKind = oldFolder ? nullptr : archiveNamedBy(request_.oldPath);
    const GameArchive* newKind = newFolder ? nullptr : archiveNamedBy(request_.newPath);
    const GameArchive* asked = request_.archive.empty() ? nullptr : archiveHolding(request_.archive);
    // The pointers lead into kGameArchives, so equal pointers mean the same kind. A file whose
    // name says nothing gives null and cannot contradict the other.
    if (oldKind != nullptr && newKind != nullptr && oldKind != newKind)
      return fail(utf8Name(request_.oldPath) + " and " + utf8Name(request_.newPath) +
                  " are archives of different kinds, by their names: " + archivePath(*oldKind) + " and " +
                  archivePath(*newKind));
    const GameArchive* named = oldKind != nullptr ? oldKind : newKind;
    if (named != nullptr && asked != nullptr && named != asked)
      return fail(utf8Name(named == oldKind ? request_.oldPath : request_.newPath) + " is " + archivePath(*named) +
                  " by its name, another kind of archive than --archive " + request_.archive);
    // By now the kinds that are known agree, so the order of choice only skips the nulls. For a
    // folder against a file named QZSHAPES.FLX, without --archive, the kind comes from the file
    // and tells what to look for in the folder.
    const GameArchive* kind = asked != nullptr ? asked : oldKind != nullptr ? oldKind : newKind;
    if ((oldFolder || newFolder) && kind == nullptr)
      return fail("the archive to take from " + utf8Name(oldFolder ? request_.oldPath : request_.newPath) +
                  " is not known by the name " + utf8Name(oldFolder ? request_.newPath : request_.oldPath) +
                  "; give --archive shapes|gumps|fonts");
    // Two files of unknown kind can still be compared, under the new file's stem. On a side that
    // is a folder, the path stored here is the folder itself until findIn replaces it with the
    // archive inside.
    ArchivePair pair{kind != nullptr ? std::string(kind->name) : utf8Name(request_.newPath.stem()),
                     request_.oldPath,
                     request_.newPath,
                     {}};
    if (oldFolder && !findIn(request_.oldPath, pair.name, pair.oldFile)) return false;
    if (newFolder && !findIn(request_.newPath, pair.name, pair.newFile)) return false;
    pairs_.push_back(std::move(pair));
    return true;
  }

  // The colours the pictures are drawn in: a game's palette, the new one's first.
  bool findColours() {
    if (!request_.pictures) return true;
    // A side that is a file is passed over, and so is a folder without a palette that can be read;
    // the game folder of the request is the last resort.
    for (const std::filesystem::path& folder : {request_.newPath, request_.oldPath}) {
      std::error_code error;
      if (!std::filesystem::is_directory(folder, error)) continue;
      if (const auto palette = palettesOf(folder)) {
        colours_ = widenedPalette(*palette);
        return true;
      }
    }
    const std::optional<Palette> palette = palettesOf(request_.gameFolder);
    if (!palette)
      return fail("--pictures draws in the game's palette, and " + std::string(kPaletteGameName) +
                  " is not in either folder nor in " +
                  (request_.gameFolder.empty() ? std::string("the current folder") : utf8Name(request_.gameFolder)) +
                  "; give --game DIR");
    colours_ = widenedPalette(*palette);
    return true;
  }

  // Looks just in the folders of the archives being compared. A folder that does not exist yields
  // no entries, so a first run passes; other files than .png do not stand in the way.
  bool mayDrawPictures() const {
    if (!request_.pictures || request_.force) return true;
    for (const ArchivePair& pair : pairs_) {
      std::error_code error;
      for (const auto& entry :
           std::filesystem::directory_iterator(*request_.pictures / pathFromUtf8(pair.name), error)) {
        if (utf8Name(entry.path().extension()) != ".png") continue;
        errors_ << "qzgfx-sprites: " << utf8Name(*request_.pictures) << " already holds pictures of a comparison ("
                << utf8Name(entry.path()) << "); give --force to replace them, or name another folder\n";
        return false;
      }
    }
    return true;
  }

  bool compare() {
    // All archives are opened before the first is compared, so one that cannot be read ends the
    // run before any picture is written. The same pass adds up the entries for the progress
    // display.
    std::vector<std::pair<ArchiveReader, ArchiveReader>> readers(pairs_.size());
    int entriesInAll = 0;
    for (std::size_t at = 0; at < pairs_.size(); ++at) {
      for (auto [reader, path] :
           {std::pair{&readers[at].first, pairs_[at].oldFile}, std::pair{&readers[at].second, pairs_[at].newFile}}) {
        if (!reader->open(path)) return fail("cannot read " + utf8Name(path));
      }
      entriesInAll += std::max(readers[at].first.entryCount(), readers[at].second.entryCount());
    }
    progress_.start(entriesInAll);
    // Stops at the first archive that fails; the result of the callback tells output_ whether the
    // run succeeded.
    return output_.keepIf([&] {
      for (std::size_t at = 0; at < pairs_.size(); ++at)
        if (!compareArchive(pairs_[at], readers[at].first, readers[at].second)) return false;
      return true;
    });
  }

  // The palettes of two games' folders, by their entries that changed.
  bool comparePalettes() {
    if (!folders_) return true;
    const auto old = palettesOf(request_.oldPath);
    const auto now = palettesOf(request_.newPath);
    if (!old || !now)
      return fail(std::string(kPaletteGameName) + " cannot be read in " +
                  utf8Name(!old ? request_.oldPath : request_.newPath));
    for (int entry = 0; entry < kPaletteEntries; ++entry) {
      // Each colour takes three values in a row: entry 5 is compared at places 15, 16 and 17.
      if (!std::equal(old->begin() + 3 * entry, old->begin() + 3 * entry + 3, now->begin() + 3 * entry))
        paletteChanges_.push_back(entry);
    }
    return true;
  }

  // Has a meaning only after comparePalettes and compare have run; before them nothing is recorded
  // and it would be true.
  bool same() const {
    return paletteChanges_.empty() &&
           std::all_of(pairs_.begin(), pairs_.end(), [](const ArchivePair& pair) { return pair.entries.empty(); });
  }

  void reportText(std::ostream& out) const {
    if (!paletteChanges_.empty()) {
      std::string list;
      // The first number gets no separator and the last gets "and": 3, 7, 9 reads "3, 7 and 9",
      // and 3, 7 reads "3 and 7".
      for (std::size_t at = 0; at < paletteChanges_.size(); ++at)
        list += (at == 0                            ? ""
                 : at + 1 == paletteChanges_.size() ? " and "
                                                    : ", ") +
                std::to_string(paletteChanges_[at]);
      out << kPaletteGameName << ": " << (paletteChanges_.size() == 1 ? "colour " : "colours ") << list << " changed\n";
    }
    for (const ArchivePair& pair : pairs_) {
      const std::string archive = shownName(pair);
      std::array<std::size_t, 3> counts{};
      for (const EntryChange& entry : pair.entries) {
        ++counts[static_cast<std::size_t>(entry.change)];
        // The frame count is the new one, except for a removed entry. An entry that went from 4
        // frames to 6 is listed as "changed (6 frames, 4 before)".
        out << archive << " entry " << entry.entry << ": " << kChangeNames[static_cast<int>(entry.change)] << " ("
            << plural(static_cast<std::size_t>(entry.change == Change::Removed ? entry.oldFrames : entry.newFrames),
                      "frame", "frames")
            << (entry.change == Change::Changed && entry.oldFrames != entry.newFrames
                    ? ", " + std::to_string(entry.oldFrames) + " before"
                    : std::string())
            << ")\n";
        // The frames of an added or removed entry would all say the same as the entry, so its one
        // line is enough.
        if (entry.change != Change::Changed) continue;
        for (const FrameChange& frame : entry.frames) out << "  frame " << frame.frame << ": " << said(frame) << '\n';
      }
      if (pair.entries.empty()) {
        out << archive << ": draws the same\n";
      } else {
        const std::size_t differing = counts[0] + counts[1] + counts[2];
        out << archive << ": " << plural(differing, "entry", "entries") << (differing == 1 ? " differs: " : " differ: ")
            << counts[0] << " added, " << counts[1] << " removed, " << counts[2] << " changed\n";
      }
    }
  }

  void reportJson(std::ostream& out) const {
    OrderedJson document;
    document["same"] = same();
    // An empty list means that the palettes are equal; a missing key means that they were not
    // compared.
    if (folders_) document["paletteChanged"] = paletteChanges_;
    OrderedJson archives = OrderedJson::array();
    for (const ArchivePair& pair : pairs_) {
      OrderedJson archive;
      archive["archive"] = pair.name;
      archive["old"] = utf8Name(pair.oldFile);
      archive["new"] = utf8Name(pair.newFile);
      OrderedJson entries = OrderedJson::array();
      for (const EntryChange& entry : pair.entries) {
        OrderedJson listed;
        listed["entry"] = entry.entry;
        listed["change"] = kChangeNames[static_cast<int>(entry.change)];
        listed["oldFrames"] = entry.oldFrames;
        listed["newFrames"] = entry.newFrames;
        if (entry.change == Change::Changed) {
          OrderedJson frames = OrderedJson::array();
          for (const FrameChange& frame : entry.frames) frames.push_back(frameJson(frame));
          listed["frames"] = std::move(frames);
        }
        entries.push_back(std::move(listed));
      }
      archive["entries"] = std::move(entries);
      archives.push_back(std::move(archive));
    }
    document["archives"] = std::move(archives);
    out << document.dump(2) << '\n';
  }

 private:
  // The result is false every time, so that a step can report and give up in one return statement.
  bool fail(const std::string& what) {
    errors_ << "qzgfx-sprites: " << what << '\n';
    return false;
  }

  // Leaves found as it was when the archive is not there.
  bool findIn(const std::filesystem::path& folder, const std::string& name, std::filesystem::path& found) {
    const auto path = findGameFile(archivePath(name), folder);
    if (!path) return fail(archivePath(name) + " not found in " + utf8Name(folder));
    found = *path;
    return true;
  }

  // A palette that is missing and one that cannot be read both come back as nothing, so callers
  // treat them alike.
  static std::optional<Palette> palettesOf(const std::filesystem::path& folder) {
    const auto path = findGameFile(kPaletteGameName, folder);
    std::string problem;
    return path ? readPaletteFile(*path, problem) : std::nullopt;
  }

  std::string shownName(const ArchivePair& pair) const {
    // archiveNamedBy drops an extension, so one is added for it to drop. Without it a name with a
    // dot of its own, such as QZSHAPES.OLD, would lose its end and pass for an archive of the
    // game.
    return archiveNamedBy(pathFromUtf8(pair.name + ".FLX")) != nullptr ? archivePath(pair.name)
                                                                       : utf8Name(pair.newFile);
  }

  static std::string facts(const FrameFacts& frame) {
    return std::to_string(frame.header.width) + "x" + std::to_string(frame.header.height);
  }

  static std::string said(const FrameChange& frame) {
    if (frame.change != Change::Changed) return kChangeNames[static_cast<int>(frame.change)];
    // Several things can be true of one frame. A solid frame that grows from 16x16 to 16x20 and is
    // otherwise unchanged gains 4 rows of 16 pixels: "resized from 16x16 to 16x20, repainted, 64
    // pixels changed".
    std::vector<std::string> parts;
    if (frame.resized) parts.push_back("resized from " + facts(frame.old) + " to " + facts(frame.now));
    if (frame.moved)
      parts.push_back("moved from (" + std::to_string(frame.old.header.xOffset) + ", " +
                      std::to_string(frame.old.header.yOffset) + ") to (" + std::to_string(frame.now.header.xOffset) +
                      ", " + std::to_string(frame.now.header.yOffset) + ")");
    if (frame.pixelsChanged > 0)
      parts.push_back("repainted, " + plural(static_cast<std::size_t>(frame.pixelsChanged), "pixel", "pixels") +
                      " changed");
    // A compression the viewer draws draws the same pixels as the other.
    if (frame.old.drawn != frame.now.drawn ||
        (!frame.now.drawn && frame.old.header.compression != frame.now.header.compression))
      parts.push_back("compression " + std::to_string(frame.old.header.compression) + " to " +
                      std::to_string(frame.now.header.compression) +
                      (frame.now.drawn ? "" : ", which the viewer does not draw"));
    std::string text;
    for (std::size_t at = 0; at < parts.size(); ++at) text += (at == 0 ? "" : ", ") + parts[at];
    return text;
  }

  static OrderedJson factsJson(const FrameFacts& frame) {
    // A braced list of pairs that each begin with a string becomes a JSON object, not an array.
    return {
        {"width", frame.header.width},     {"height", frame.header.height},           {"xOffset", frame.header.xOffset},
        {"yOffset", frame.header.yOffset}, {"compression", frame.header.compression}, {"drawn", frame.drawn}};
  }

  static OrderedJson frameJson(const FrameChange& frame) {
    OrderedJson object;
    object["frame"] = frame.frame;
    object["change"] = kChangeNames[static_cast<int>(frame.change)];
    // An added or removed frame has one side at most to tell of, so it ends here without old and
    // new.
    if (frame.change != Change::Changed) return object;
    object["moved"] = frame.moved;
    object["resized"] = frame.resized;
    object["repainted"] = frame.pixelsChanged > 0;
    object["pixelsChanged"] = frame.pixelsChanged;
    object["old"] = factsJson(frame.old);
    object["new"] = factsJson(frame.now);
    return object;
  }

  bool compareArchive(ArchivePair& pair, ArchiveReader& old, ArchiveReader& now) {
    // Goes up to the larger count, so holdsShape is also asked about entries past the end of the
    // shorter archive.
    const int entries = std::max(old.entryCount(), now.entryCount());
    for (int entry = 0; entry < entries; ++entry) {
      // Counted before anything can skip the entry, so that the progress reaches the total that
      // compare announced.
      progress_.entryDone();
      const bool wasThere = old.holdsShape(entry);
      const bool isThere = now.holdsShape(entry);
      if (!wasThere && !isThere) continue;
      EntryChange change{entry, !wasThere ? Change::Added : !isThere ? Change::Removed : Change::Changed, 0, 0, {}};
      // loadShape also makes this entry the one whose frames pictureOf reads, so it has to come
      // before the loop over frames.
      change.oldFrames = wasThere ? old.loadShape(entry) : 0;
      change.newFrames = isThere ? now.loadShape(entry) : 0;
      for (int frame = 0; frame < std::max(change.oldFrames, change.newFrames); ++frame) {
        FrameChange framed;
        framed.frame = frame;
        FramePicture was;
        FramePicture is;
        if (frame < change.oldFrames) was = pictureOf(old, frame, framed.old);
        if (frame < change.newFrames) is = pictureOf(now, frame, framed.now);
        // With 4 old frames and 6 new ones, frames 0 to 3 are compared and frames 4 and 5 count as
        // added.
        framed.change = frame >= change.oldFrames   ? Change::Added
                        : frame >= change.newFrames ? Change::Removed
                                                    : Change::Changed;
        if (framed.change == Change::Changed) {
          const FrameHeader& before = framed.old.header;
          const FrameHeader& after = framed.now.header;
          framed.moved = before.xOffset != after.xOffset || before.yOffset != after.yOffset;
          framed.resized = before.width != after.width || before.height != after.height;
          framed.pixelsChanged = pixelsChanged(was, is);
          // Two frames that are both drawn are alike whatever their compression, since their
          // pixels were compared. Where neither is drawn there are no pixels to go by, and the
          // compression decides. One drawn and one not are different even if no pixel is.
          const bool drawnAlike =
              framed.old.drawn == framed.now.drawn && (framed.old.drawn || before.compression == after.compression);
          if (!framed.moved && !framed.resized && framed.pixelsChanged == 0 && drawnAlike) continue;
        }
        // The missing side is passed as null, which differs from an empty picture: that stands for
        // a frame that is there but not drawn.
        if (!drawPicture(pair, entry, frame, framed.change == Change::Added ? nullptr : &was,
                         framed.change == Change::Removed ? nullptr : &is))
          return false;
        change.frames.push_back(framed);
      }
      // An entry on both sides counts when at least one frame differs. An added or removed entry
      // is kept even if it has no frames.
      if (change.change == Change::Changed && change.frames.empty()) continue;
      pair.entries.push_back(std::move(change));
    }
    return true;
  }

  bool drawPicture(const ArchivePair& pair, int entry, int frame, const FramePicture* was, const FramePicture* is) {
    if (!request_.pictures) return true;
    const std::filesystem::path folder = *request_.pictures / pathFromUtf8(pair.name);
    // Made at the first difference, so an archive that draws the same leaves no empty folder
    // behind.
    if (!madeFolders_.contains(pair.name)) {
      if (!output_.makeFolder(folder)) return false;
      madeFolders_.insert(pair.name);
    }
    const std::filesystem::path file = folder / pictureName(entry, frame);
    const std::vector<std::uint8_t> png = differencePng(was, is, colours_);
    // An empty result from differencePng is treated like a file that could not be written.
    return (!png.empty() && output_.write(file, png)) || output_.cannotWrite(file);
  }

  // Kept as references, so the request, the progress and the error stream must outlive the
  // comparison.
  const DiffRequest& request_;
  Progress& progress_;
  std::ostream& errors_;
  ExportOutput output_;
  bool folders_ = false;
  std::vector<ArchivePair> pairs_;
  std::vector<int> paletteChanges_;
  Colours colours_{};
  std::set<std::string> madeFolders_;
};

}  // namespace

int diffArchives(const DiffRequest& request, Progress& progress, std::ostream& output, std::ostream& errors) {
  Comparison comparison(request, progress, errors);
  // The checks stand before compare, the step that writes pictures, and the chain stops at the
  // first failure. Nothing is put on output then; the reason is on errors.
  if (!comparison.findPairs() || !comparison.findColours() || !comparison.mayDrawPictures() ||
      !comparison.comparePalettes() || !comparison.compare())
    return kDiffFailed;
  if (request.json) {
    comparison.reportJson(output);
  } else {
    comparison.reportText(output);
  }
  return comparison.same() ? kArchivesDrawTheSame : kArchivesDiffer;
}

}  // namespace qzgfx::sprites

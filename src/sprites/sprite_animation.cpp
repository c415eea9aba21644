/*
 * Writes a GIF for each entry of the range that has more than one frame, once for entries that
 * share a shape. writeAnimations opens the archives and picks the entries, mayAnimate checks the
 * output, and one ArchiveAnimations then runs for each archive in turn. In it the caller's thread
 * reads the frame tables and hands out jobs, workers draw and write the files, and take brings the
 * outcomes back in entry order. A failure or a stop request ends the run, and the archives after
 * it are not begun.
 */
#include "sprites/sprite_animation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <unordered_map>

#include "archive/archive_reader.h"
#include "archive/game_archives.h"
#include "common/utf8_paths.h"
#include "image/gif_files.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/output_folder.h"
#include "platform/stop_request.h"
#include "sprites/archive_damage.h"
#include "sprites/entry_canvas.h"
#include "sprites/export_output.h"
#include "sprites/frame_capture.h"
#include "sprites/game_sources.h"
#include "sprites/ordered_jobs.h"

namespace qzgfx::sprites {
namespace {

// The viewer's background colour, which gaps are shown in where no index is free.
constexpr int kBackgroundIndex = 255;
// A GIF's frames are shown for hundredths of a second.
constexpr int kHundredths = 100;
// Nor do the pictures of all an animation's frames together hold more,
// which bounds what one animation costs to write, whatever a damaged shape
// claims.
constexpr std::int64_t kMostAnimationPixels = std::int64_t{1} << 28;

// One archive of the request. ArchiveAnimations and its workers hold references into it, so it
// must stay in place until the run is over.
struct SourceArchive {
  std::string name;
  ArchiveReader reader;
  OpenedArchive opened;
  // The entries animated, and those that share the shape of one before them.
  std::vector<int> animated;
  int sharing = 0;
};

// What a worker needs for one entry, gathered beforehand on the caller's thread so that the worker
// never uses the shared reader.
struct AnimationWork {
  int entry = 0;
  std::vector<EntryFrame> frames;
  std::string file;
};

// What became of an entry's animation: what is to be said of it, and
// whether it was written.
struct AnimationDone {
  std::vector<std::string> notes;
  // Both flags stay false where an entry was left out or a stop was asked for. Of the two, only
  // notWritten ends the run.
  bool written = false;
  bool notWritten = false;
};

// The folder that marks animations of the archive under way, and keeps the
// files they replace until they are done.
std::string animationMark(const std::string& name) { return name + ".anim-unfinished"; }

std::string animationName(int entry) {
  // Four digits are the least, not the most: entry 12345 gives 12345.gif. Sixteen bytes hold even
  // the longest 32-bit number, 11 characters with its sign, with the ending and the null.
  char name[16];
  std::snprintf(name, sizeof name, "%04d.gif", entry);
  return name;
}

// Whether a name is one an animation is given: 0005.gif.
bool isAnimationName(const std::string& name) {
  // A name shorter than the ending gives 0 and is refused before substr is reached. 0005.gif gives
  // 4 and 12345.gif gives 5, which both pass, while 005.gif gives 3 and does not.
  const std::size_t digits = name.size() >= 4 ? name.size() - 4 : 0;
  return digits >= 4 && name.substr(digits) == ".gif" &&
         std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(digits),
                     [](char character) { return std::isdigit(static_cast<unsigned char>(character)) != 0; });
}

// Animates the entries of one archive. run and take stay on the caller's thread; animate runs on
// several workers at once, so it changes no member itself and reads only those set before the
// first job.
class ArchiveAnimations {
 public:
  ArchiveAnimations(SourceArchive& source, const Palette& palette, const AnimationRequest& request,
                    std::shared_ptr<const OutputFolder> root, ExportOutput& output, Progress& progress,
                    std::ostream& errors)
      : source_(source),
        colours_(widenedPalette(palette)),
        request_(request),
        root_(std::move(root)),
        output_(output),
        progress_(progress),
        errors_(errors) {}

  bool run() {
    // The mark is made before any animation is written, so that a run broken off can leave it for
    // a later mayAnimate to find.
    const std::optional<OutputPlace> mark = output_.mark(root_, animationMark(source_.name));
    if (!mark) return false;
    const auto folder = output_.openFolder(root_, source_.name);
    if (!folder) return false;
    place_ = {folder, mark->keptIn};
    ArchiveReader& reader = source_.reader;
    // An early return below destroys the workers first, which waits for the jobs that run and
    // drops the rest. The members those jobs refer to are therefore still there.
    Workers workers(request_.jobs,
                    [this, &reader](InputFile& file) { openForWorker(file, reader.file(), source_.opened.fileName); });
    for (const int entry : source_.animated) {
      if (stopRequested()) return false;
      AnimationWork work{entry, entryFrames(reader, entry), animationName(entry)};
      // Room is made before a job is added: three workers may have 12 jobs out, and the thirteenth
      // waits until the oldest result is taken.
      while (workers.full())
        if (!take(workers)) return false;
      workers.add([this, work = std::move(work)](InputFile& archive) { return animate(archive, work); });
    }
    while (!workers.empty())
      if (!take(workers)) return false;
    std::string line = source_.opened.fileName + ": " + std::to_string(written_) +
                       " animations of the entries with more than one frame written to " +
                       utf8Name(place_.folder->path());
    if (source_.sharing > 0)
      line += " (" + std::to_string(source_.sharing) +
              (source_.sharing == 1 ? " more entry shares" : " more entries share") +
              " the shape, and so the animation, of one)";
    if (source_.opened.damaged) line += "; the archive is damaged (" + findDamage(reader).summary() + ")";
    progress_.report(line);
    return true;
  }

 private:
  using Workers = OrderedJobs<InputFile, AnimationDone>;

  bool take(Workers& workers) {
    const AnimationDone done = workers.takeOldest();
    // The stop is asked about after the wait, since a job that saw it returns with neither flag
    // set and would otherwise count as an entry done.
    if (stopRequested()) return false;
    for (const std::string& note : done.notes) errors_ << "qzgfx-sprites: " << note << '\n';
    if (done.notWritten) return false;
    written_ += done.written ? 1 : 0;
    progress_.entryDone();
    return true;
  }

  std::string entryName(int entry) const { return source_.opened.fileName + " entry " + std::to_string(entry); }

  // On a worker: the frames read once to find the picture they stand on
  // and the colours they leave free, then again to write them.
  AnimationDone animate(InputFile& archive, const AnimationWork& work) const {
    AnimationDone done;
    if (stopRequested()) return done;
    // Each frame's picture is at least as large as the frame's own
    // rectangle, and stands on the animation's picture: the headers alone
    // can tell an animation too large before any frame is drawn.
    const std::int64_t scaledPixel = std::int64_t{request_.scale} * request_.scale;
    std::int64_t framePixels = 0;
    for (const EntryFrame& frame : work.frames) {
      if (frame.drawn)
        framePixels += std::int64_t{std::max<int>(frame.header.width, 0)} * drawnRows(frame.header, frame.rows);
    }
    if (framePixels * scaledPixel > kMostAnimationPixels) {
      done.notes.push_back("warning: " + entryName(work.entry) + ": its frames come to more than the " +
                           std::to_string(kMostAnimationPixels) + " pixels an animation holds; left out");
      return done;
    }
    EntryCanvas entryCanvas;
    // The bounds, the gaps and the free indices used below hold for the animation only once every
    // frame has been added.
    for (const EntryFrame& frame : work.frames) entryCanvas.add(placedPicture(archive, frame));
    const Rectangle& canvas = entryCanvas.bounds();
    if (canvas.empty()) {
      done.notes.push_back("warning: " + entryName(work.entry) + ": its frames draw nothing; no animation");
      return done;
    }
    // The sizes are kept in 64 bits until both checks below have passed; only then are they cast
    // to the int that GifWriter takes.
    const std::int64_t width = std::int64_t{canvas.width()} * request_.scale;
    const std::int64_t height = std::int64_t{canvas.height()} * request_.scale;
    if (!canvasFits(width, height)) {
      done.notes.push_back("warning: " + entryName(work.entry) + ": its frames spread over " + std::to_string(width) +
                           "x" + std::to_string(height) + " pixels, more than an animation holds; left out");
      return done;
    }
    const auto frameCount = static_cast<std::int64_t>(work.frames.size());
    // Every frame is written at the full size of the picture, so this can refuse what the sum of
    // the headers let through. A canvas of 320x200 at scale 4 is 1280x800, or 1,024,000 pixels:
    // 262 frames pass and 263 do not.
    if (width * height * frameCount > kMostAnimationPixels) {
      done.notes.push_back("warning: " + entryName(work.entry) + ": its " + std::to_string(frameCount) +
                           " frames on a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                           " pixels come to " + std::to_string(width * height * frameCount) + ", more than the " +
                           std::to_string(kMostAnimationPixels) + " pixels an animation holds; left out");
      return done;
    }
    // An index that no frame draws with can stand for the gaps and be declared transparent.
    // Without gaps nothing is declared, even where an index is free.
    const std::optional<int> unused = entryCanvas.indices().firstUnused();
    std::optional<int> transparent;
    int gapIndex = kBackgroundIndex;
    if (entryCanvas.gaps() && unused) {
      gapIndex = *unused;
      transparent = gapIndex;
    } else if (entryCanvas.gaps()) {
      done.notes.push_back("warning: " + entryName(work.entry) +
                           " uses all 256 colours, leaving none to stand for its gaps: they are shown in colour " +
                           std::to_string(kBackgroundIndex) + ", the viewer's background");
    }

    // The file is created only after all the checks, so an entry that is left out creates none. It
    // is declared before the writer, whose callback refers to it.
    OutputFile file;
    if (!output_.create(file, place_, work.file)) return notWritten(done, work.file);
    GifWriter writer(static_cast<int>(width), static_cast<int>(height), colours_,
                     [&file](std::span<const std::uint8_t> bytes) { file.write(bytes); });
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
    const int scale = request_.scale;
    for (std::size_t frame = 0; frame < work.frames.size(); ++frame) {
      writer.beginFrame(frameDuration(frame, request_.framesPerSecond, kHundredths), transparent);
      // The frame is drawn a second time here, rather than all pictures being held from the first
      // pass.
      const PlacedPicture picture = placedPicture(archive, work.frames[frame]);
      const FrameImage& image = picture.picture.image;
      for (int y = canvas.top; y < canvas.bottom; ++y) {
        // The row is filled afresh for each line, so the gap index shows outside the frame's
        // picture and through its transparent pixels, and nothing of the line before remains.
        std::fill(row.begin(), row.end(), static_cast<std::uint8_t>(gapIndex));
        // Places share the canvas's coordinates, which may be negative: with the picture's top at
        // -2, line -5 gives -3 and stays a gap, and line -2 gives the picture's row 0.
        const int pictureRow = y - picture.place.top;
        if (pictureRow >= 0 && pictureRow < image.height) {
          for (int x = 0; x < image.width; ++x) {
            const int pixel = image.at(x, pictureRow);
            if (pixel == FrameImage::kTransparent) continue;
            // With the canvas's left at -10, the picture's at -4 and scale 2, x = 3 gives (3 - 4 +
            // 10) * 2 = 18, so columns 18 and 19 are filled. The canvas must take in every
            // picture, or this would fall outside the row.
            const auto column = static_cast<std::size_t>(x + picture.place.left - canvas.left) * scale;
            std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(column), scale, static_cast<std::uint8_t>(pixel));
          }
        }
        // Scaling down the page needs no new drawing: at scale 3 the finished row is written three
        // times.
        for (int copy = 0; copy < scale; ++copy) writer.writeRow(row);
      }
    }
    // The writer must finish before the file is committed, and where it fails no commit is tried.
    if (!writer.finish() || !output_.commit(file)) return notWritten(done, work.file);
    done.written = true;
    return done;
  }

  // Turns the outcome into a failed one. take prints the note and then returns false, which ends
  // the whole run and not just this entry.
  AnimationDone notWritten(AnimationDone& done, const std::string& file) const {
    done.notes.push_back("cannot write " + utf8Name(place_.folder->pathOf(file)));
    done.notWritten = true;
    return done;
  }

  SourceArchive& source_;
  std::array<RgbColour, kPaletteEntries> colours_;
  const AnimationRequest& request_;
  std::shared_ptr<const OutputFolder> root_;
  ExportOutput& output_;
  Progress& progress_;
  std::ostream& errors_;
  // Set by run before it makes the workers, and only read from then on.
  OutputPlace place_;
  // Changed only by take, on the caller's thread, so it needs no lock.
  int written_ = 0;
};

// Whether the animations may be written: each archive holds an entry of the
// range, and the output (where it is there) holds no animations of it, nor
// ones that a stopped run left unfinished, or may replace them.
bool mayAnimate(const std::vector<SourceArchive>& sources, const AnimationRequest& request, const OutputFolder* output,
                std::ostream& errors) {
  for (const SourceArchive& source : sources) {
    // The range is checked even with force given, which only lifts the checks of the output below.
    if (!rangeNamesAnEntry(source.opened.fileName, source.reader.entryCount(), request.entries, errors)) return false;
    // A null output means there is no folder yet, and so nothing that could be replaced.
    if (request.force || output == nullptr) continue;
    const std::string mark = animationMark(source.name);
    // The mark is looked for before the names, so animations left unfinished get their own message
    // instead of the one for finished files.
    if (output->standing(mark) != OutputFolder::Standing::Nothing) {
      errors << "qzgfx-sprites: " << utf8Name(request.output) << " holds unfinished animations of "
             << source.opened.fileName << ": a run that was stopped before it was done left them partly written, "
             << "and the files it had replaced in " << utf8Name(output->pathOf(mark))
             << "; give --force to write them again, or write them to another folder\n";
      return false;
    }
    const auto folder = output->folderIn(source.name, false);
    if (!folder) continue;
    for (const std::string& name : folder->names()) {
      if (!isAnimationName(name)) continue;
      errors << "qzgfx-sprites: " << utf8Name(request.output) << " already holds animations of "
             << source.opened.fileName << " (" << utf8Name(folder->pathOf(name))
             << "); give --force to replace them, or write them to another folder\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int writeAnimations(const AnimationRequest& request, Progress& progress, std::ostream& errors) {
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
    // Whether each shape is animated, by where it starts.
    std::unordered_map<FilePosition, bool> shapes;
    // The last entry of the range is included, and is cut to the archive's last where it lies
    // beyond.
    for (int entry = range.first; entry <= std::min(range.last, source.reader.entryCount() - 1); ++entry) {
      if (source.reader.isEmpty(entry)) continue;
      // Entries that start at the same position share a shape. If entries 5 and 9 do and it has 8
      // frames, 5 is animated and 9 adds one to sharing; with a single frame neither counts. The
      // false put in here is replaced below once the shape is loaded.
      const auto [shape, isNew] = shapes.try_emplace(source.reader.entryStart(entry), false);
      if (!isNew) {
        source.sharing += shape->second ? 1 : 0;
        continue;
      }
      shape->second = source.reader.loadShape(entry) > 1;
      if (shape->second) source.animated.push_back(entry);
    }
    entriesInAll += source.animated.size();
  }
  // A missing folder leaves root null here. It is opened inside keepIf instead, after mayAnimate
  // has agreed, so a refusal comes before that step.
  std::shared_ptr<const OutputFolder> root = OutputFolder::open(request.output, false);
  if (!mayAnimate(sources, request, root.get(), errors)) return 1;
  progress.start(static_cast<int>(entriesInAll));
  ExportOutput output(errors);
  const bool written = output.keepIf([&] {
    if (!root) root = output.openFolder(request.output);
    // all_of stops at the first archive whose run returns false, and that false becomes the answer
    // given to keepIf.
    return root && std::all_of(sources.begin(), sources.end(), [&](SourceArchive& source) {
             return ArchiveAnimations(source, *palette, request, root, output, progress, errors).run();
           });
  });
  if (!written) return 1;
  // Damage does not stop the writing, but it changes the status of a run that otherwise succeeded.
  // A failed run has already returned 1.
  return anyDamaged(sources) ? kDamagedArchive : 0;
}

}  // namespace qzgfx::sprites

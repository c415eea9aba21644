/*
 * Builds an archive from an export's manifest and the PNG pictures it names. importSprites reads
 * and checks the whole manifest, encodes every listed frame into a table with one place per entry,
 * has buildArchive lay the table out, and writes the output last. Importer carries what the steps
 * share: the manifest's path, the folder that picture names are relative to, and the stream for
 * errors. The first failure ends the run with status 1.
 */
#include "sprite_import.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/shape_frames.h"
#include "frame_png.h"
#include "platform/binary_file.h"
#include "sprite_manifest.h"

namespace qzgfx {
namespace {

// A frame's size and its row offsets are 16-bit numbers, and a frame's
// place in its shape a 24-bit one.
constexpr std::uint32_t kLargestFrameBytes = 0xFFFF;
constexpr std::uint32_t kLargestFrameOffset = 0xFFFFFF;
// One byte less than 2 GiB; an archive of exactly this size still passes.
constexpr std::size_t kLargestArchiveBytes = 0x7FFFFFFF;

// A file of no bytes gives an empty vector, not nullopt. An empty manifest therefore gets as far
// as readManifest, which reports it as a parse error.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Compares the raw number, because a frame without a picture may carry any 16-bit compression from
// the manifest and not just the values the enum names.
bool canHoldPixels(std::int16_t compression) {
  return compression == static_cast<std::int16_t>(Compression::Normal) ||
         compression == static_cast<std::int16_t>(Compression::Rle);
}

// A frame that the manifest lists without a picture draws nothing: its rows
// skip its whole width, or, for a frame of no width or one the viewer does
// not decode, hold only the skip that ends them.
EncodedFrame frameWithoutPicture(const ManifestFrame& frame) {
  // A size the manifest leaves out counts as 0, which sends the frame past encodeFrame to the rows
  // made by hand below.
  const int width = frame.width.value_or(0);
  const int height = frame.height.value_or(0);
  if (canHoldPixels(frame.compression) && width > 0 && height > 0)
    return encodeFrame(FrameImage(width, height), static_cast<Compression>(frame.compression), frame.xOffset,
                       frame.yOffset);
  // The sizes go in as the manifest gave them, negative ones included. The casts lose nothing,
  // since readManifest keeps both within 16 bits.
  EncodedFrame encoded{frame.compression,
                       static_cast<std::int16_t>(width),
                       static_cast<std::int16_t>(height),
                       frame.xOffset,
                       frame.yOffset,
                       {}};
  // A height of 3 gives three rows of one zero byte each. The max matters for a negative height:
  // assign takes an unsigned count, and -1 would become an enormous one.
  encoded.rows.assign(std::max(height, 0), std::vector<std::uint8_t>{0});
  return encoded;
}

// Each step that fails writes its own message to errors_ before it returns nullopt or false, so a
// caller only has to stop. The stream is held by reference and must outlive the Importer.
class Importer {
 public:
  Importer(const std::filesystem::path& manifestPath, std::ostream& errors)
      : manifestPath_(manifestPath), folder_(manifestPath.parent_path()), errors_(errors) {}

  std::optional<Manifest> readManifestFile() {
    const auto bytes = readWholeFile(manifestPath_);
    if (!bytes) {
      errors_ << "qzgfx-sprites: cannot read " << manifestPath_.string() << '\n';
      return std::nullopt;
    }
    std::string problem;
    // readManifest gets a view of the bytes, not a copy, so they have to stay alive until it
    // returns. Its message says what is wrong inside the manifest; the path is put before it here.
    auto manifest = readManifest({reinterpret_cast<const char*>(bytes->data()), bytes->size()}, problem);
    if (!manifest) errors_ << "qzgfx-sprites: " << manifestPath_.string() << ": " << problem << '\n';
    return manifest;
  }

  std::optional<EncodedFrame> frame(const ManifestFrame& frame, const Palette& palette, const std::string& where) {
    if (!frame.file) return frameWithoutPicture(frame);
    const std::string place = where + " (" + *frame.file + ")";
    const auto bytes = readWholeFile(folder_ / *frame.file);
    if (!bytes) return fail(place, "cannot read " + (folder_ / *frame.file).string());
    std::string problem;
    const std::optional<PngImage> png = readPng(*bytes, problem);
    if (!png) return fail(place, problem);
    // Only the sizes the manifest gives are compared. With a width of 32 and no height, a 32x40
    // PNG passes; a 30x40 one fails, and the message says 32x40, the missing height being filled
    // in from the PNG.
    if ((frame.width && *frame.width != png->width) || (frame.height && *frame.height != png->height)) {
      return fail(place, "the PNG is " + std::to_string(png->width) + "x" + std::to_string(png->height) +
                             " but the manifest says " + std::to_string(frame.width.value_or(png->width)) + "x" +
                             std::to_string(frame.height.value_or(png->height)));
    }
    const std::optional<FrameImage> picture = framePicture(*png, palette, problem);
    if (!picture) return fail(place, problem);
    // Pixels lie row after row, so this index is the first pixel of row kRowStartCapacity. A
    // picture with no more rows than that ends before it, and the loop is never entered.
    for (std::size_t at = static_cast<std::size_t>(kRowStartCapacity) * picture->width; at < picture->pixels.size();
         ++at) {
      if (picture->pixels[at] == FrameImage::kTransparent) continue;
      errors_ << "qzgfx-sprites: warning: " << place << ": the rows from " << kRowStartCapacity
              << " on are stored, but the viewer draws only the first " << kRowStartCapacity << '\n';
      // One warning per frame is enough, and it is no failure: the frame is still encoded with all
      // its rows.
      break;
    }
    // The cast needs no check here: for a frame with a file, readManifest accepts only the Normal
    // and RLE compressions.
    return encodeFrame(*picture, static_cast<Compression>(frame.compression), frame.xOffset, frame.yOffset);
  }

  // Whether every frame's size and place fit the numbers the archive holds them in.
  bool fitsTheArchive(const Manifest& manifest, const BuiltArchive& built) {
    if (built.bytes.size() > kLargestArchiveBytes) {
      errors_ << "qzgfx-sprites: the archive would be larger than 2 GiB\n";
      return false;
    }
    for (const ManifestEntry& entry : manifest.entries) {
      const ArchiveLayout::Entry& placed = built.layout.entries[entry.entry];
      for (std::size_t frame = 0; frame < placed.frameOffsets.size(); ++frame) {
        // Frames follow one another, so each ends where the next begins and the last at the end of
        // the entry. Offsets 100 and 400 in an entry of 900 bytes make frames of 300 and 500
        // bytes.
        const std::uint32_t end = frame + 1 < placed.frameOffsets.size() ? placed.frameOffsets[frame + 1] : placed.size;
        const std::string where = frameName(entry.entry, frame);
        if (placed.frameOffsets[frame] > kLargestFrameOffset) {
          fail(where, "the shape is larger than the 16 MiB its frame table can reach");
          return false;
        }
        // 65535 bytes still pass and 65536 do not. The subtraction is unsigned and relies on the
        // offsets never going down.
        if (end - placed.frameOffsets[frame] > kLargestFrameBytes) {
          fail(where, "the frame needs " + std::to_string(end - placed.frameOffsets[frame]) +
                          " bytes, more than the 65535 a frame can hold; RLE or a smaller picture may fit");
          return false;
        }
      }
    }
    return true;
  }

  std::string frameName(int entry, std::size_t frame) const {
    return manifestPath_.string() + ": entry " + std::to_string(entry) + ", frame " + std::to_string(frame);
  }

 private:
  // nullopt_t converts to any optional, so methods of different result types can all return
  // fail(...). fitsTheArchive returns a bool and has to return false itself after calling it.
  std::nullopt_t fail(const std::string& where, const std::string& what) {
    errors_ << "qzgfx-sprites: " << where << ": " << what << '\n';
    return std::nullopt;
  }

  std::filesystem::path manifestPath_;
  std::filesystem::path folder_;
  std::ostream& errors_;
};

}  // namespace

int importSprites(const std::filesystem::path& manifestPath, const std::filesystem::path& output, Progress& progress,
                  std::ostream& errors) {
  Importer importer(manifestPath, errors);
  const std::optional<Manifest> manifest = importer.readManifestFile();
  if (!manifest) return 1;
  // One place for each entry number, so that entries not listed keep their position as
  // default-constructed ones. Entries 0 and 5 with an entryCount of 8 fill two of eight places.
  // Indexing by entry number below stays in bounds because readManifest refuses a count that does
  // not exceed the highest entry listed.
  std::vector<EncodedEntry> entries(manifest->entryCount);
  progress.start(static_cast<int>(manifest->entries.size()));
  for (const ManifestEntry& entry : manifest->entries) {
    EncodedShape shape;
    for (std::size_t frame = 0; frame < entry.frames.size(); ++frame) {
      auto encoded = importer.frame(entry.frames[frame], manifest->palette, importer.frameName(entry.entry, frame));
      if (!encoded) return 1;
      shape.frames.push_back(std::move(*encoded));
    }
    entries[entry.entry] = std::move(shape);
    progress.entryDone();
  }
  const BuiltArchive built = buildArchive(entries);
  // Offsets and sizes are known only once the archive is laid out, so this check follows
  // buildArchive. It has to come before the write, or an archive whose numbers do not fit would
  // reach the output.
  if (!importer.fitsTheArchive(*manifest, built)) return 1;
  if (!writeWholeFile(output, built.bytes, StreamTarget::Written)) {
    errors << "qzgfx-sprites: cannot write " << output.string() << '\n';
    return 1;
  }
  progress.report("archive of " + std::to_string(manifest->entryCount) + " entries written to " + output.string());
  return 0;
}

}  // namespace qzgfx

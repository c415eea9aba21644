#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_index.h"
#include "platform/input_file.h"
#include "platform/palette.h"

namespace qzgfx::sprites {

// How an exported frame's picture is stored: palette indices, or RGBA for a
// frame that uses all 256 colours and has gaps, leaving no index free to
// stand for them.
enum class PictureFormat { Indexed = 0, Rgba = 1 };

struct ManifestFrame {
  // The picture's file, relative to the manifest; none for a frame that
  // draws nothing or one that cannot be drawn.
  std::optional<std::string> file;
  // The frame's own size; taken from the picture when the manifest leaves
  // them out.
  std::optional<int> width;
  std::optional<int> height;
  std::int16_t xOffset = 0;
  std::int16_t yOffset = 0;
  std::int16_t compression = 1;  // RLE unless the manifest says otherwise
  PictureFormat format = PictureFormat::Indexed;
  // Where the picture is not the frame's own rectangle (a row that draws
  // past the width or in column -1, or fewer rows than the frame has, as
  // the viewer draws at most 200): its column 0 is the frame's column
  // pictureLeft, and its size.
  int pictureLeft = 0;
  std::optional<int> pictureWidth;
  std::optional<int> pictureHeight;
  // Why an import would not draw the frame as the archive does, where the
  // export found it so.
  std::optional<std::string> notCarried;
};

struct ManifestEntry {
  int entry = 0;
  std::vector<ManifestFrame> frames;
  // The entry whose shape this one shares, in place of frames of its own.
  std::optional<int> sameShapeAs;
  // The Aseprite file, relative to the manifest, whose frames stand in for
  // the frames' pictures and offsets; frames then gives what else each has.
  std::optional<std::string> aseprite;
};

// The entries first to last, both counted: all of them unless told otherwise.
struct EntryRange {
  int first = 0;
  int last = kArchiveIndexCapacity - 1;

  bool holds(int entry) const { return entry >= first && entry <= last; }
  // "3" or "3-5".
  std::string text() const;
};

// What a manifest says of the whole archive: all an import needs beside the
// entries to build it again.
struct ManifestSummary {
  std::string archive;
  int entryCount = 0;
  std::vector<int> emptyEntries;
  // Where the export was of some entries alone, those: an import puts them
  // into a copy of the archive they came from, which holds the others.
  std::optional<EntryRange> entriesExported;
  Palette palette{};
  // How many entries the manifest lists, as it is read.
  int listedEntries = 0;
};

// The manifest's text, a part at a time, so that an export holds no more of
// it than one entry: the opening with the archive's figures, the entries in
// turn, and the close with the palette (last, since a line of 1,536 digits
// is nothing to read).
std::string manifestOpening(const ManifestSummary& summary);
std::string manifestEntry(const ManifestEntry& entry, bool first);
std::string manifestClosing(const ManifestSummary& summary, bool anyEntries);

// Reads a manifest file a part at a time, checking every value an import
// needs, so that memory holds one entry of it however large it is. The
// archive's name and each picture's format are left out, since a picture's
// own file says what kind it is. On failure says what is wrong, and where,
// in problem.
class ManifestFile {
 public:
  // Reads the archive's figures and the numbers of the entries listed;
  // leaves problem empty where the file is not one that can be read.
  std::optional<ManifestSummary> open(const std::filesystem::path& path, std::string& problem);
  // Reads the entries in the file's order and hands each to take, which
  // returns false to stop; notes on values the manifest dropped go to warn.
  bool readEntries(const std::function<bool(ManifestEntry&&)>& take,
                   const std::function<void(const std::string&)>& warn, std::string& problem);

 private:
  InputFile file_;
};

// "Normal" or "RLE", or the number of any other compression.
std::string compressionName(std::int16_t compression);

}  // namespace qzgfx::sprites

#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "platform/input_file.h"
#include "platform/palette.h"
#include "sprites/entry_canvas.h"
#include "sprites/progress.h"
#include "sprites/sprite_export.h"

namespace qzgfx::sprites {

struct AsepriteRequest {
  std::filesystem::path gameFolder;  // empty for the current folder
  std::vector<std::string> archives;
  std::optional<EntryRange> entries;  // all unless given
  std::filesystem::path output;
  double framesPerSecond = 8;
  // Whether earlier Aseprite files of an archive in the output may be replaced.
  bool force = false;
  int jobs = 1;
};

// An entry's Aseprite file, or why it has none (a warning to give).
struct EntryAseprite {
  std::vector<std::uint8_t> file;
  std::optional<std::string> notMade;
};

// The file of an entry's frames: indexed in the game palette, its
// transparent index one that no frame uses (RGBA, said in warnings, where
// they use all 256), one layer, each frame's cel on the union canvas where
// the frame stands by its offsets (a frame that shares the record of one
// before it a cel linked to that one's), a tag named after the entry, and
// the origin as the pivot of a slice named "origin". sameRecordAs gives for
// each frame the first frame of the entry with its record.
EntryAseprite entryAseprite(InputFile& archive, const std::vector<EntryFrame>& frames,
                            const std::vector<std::size_t>& sameRecordAs, const Palette& palette,
                            double framesPerSecond, const std::string& name);

// For each frame of the shape the reader has loaded, the first frame with its record.
std::vector<std::size_t> sameRecords(const ArchiveReader& reader);

// The name of an entry's file in its archive's folder: 0005.aseprite.
std::string asepriteName(int entry);

// Writes each entry with data of the range as OUTPUT/QZSHAPES/0005.aseprite;
// an entry that shares another's shape shares its file. Nothing is written
// where the output already holds Aseprite files of an archive asked for
// (unless forced), or where the range names no entry of one. Returns the
// exit status: 0, or 1 after a failure, which leaves none of the files it made.
int writeAsepriteFiles(const AsepriteRequest& request, Progress& progress, std::ostream& errors);

}  // namespace qzgfx::sprites

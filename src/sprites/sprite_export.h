#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "archive/archive_index.h"
#include "sprites/progress.h"
#include "sprites/sprite_manifest.h"

namespace qzgfx::sprites {

struct ExportRequest {
  std::filesystem::path gameFolder;  // empty for the current folder
  std::vector<std::string> archives;
  std::optional<EntryRange> entries;  // all unless given
  std::filesystem::path output;
  // Whether an earlier export of an archive in the output may be replaced.
  bool force = false;
  // The threads that decode, encode and write the pictures.
  int jobs = 1;
  // Each entry's frames as an Aseprite file beside their pictures too,
  // named in the manifest, at so many frames a second.
  bool withAseprite = false;
  double framesPerSecond = 8;
};

// Whether the range, if one is given, names an entry of an archive (its
// file named so) of so many entries; says so on errors where it does not.
bool rangeNamesAnEntry(const std::string& fileName, int entryCount, const std::optional<EntryRange>& entries,
                       std::ostream& errors);

// The exit status of an export that wrote everything but holds a frame that
// an import would not draw as the archive does.
inline constexpr int kSomeFramesNotCarried = 3;

// Writes every frame of every entry with data in the range as its own PNG,
// OUTPUT/QZSHAPES/0005_02.png, and OUTPUT/QZSHAPES.json about them all, for
// each archive asked for; a frame record that several frames share is
// written once and named for each, and an entry that shares another's shape
// says so. Nothing is written where the output already holds an export of
// an archive asked for (unless forced), or where the range names no entry of
// one. Returns the exit status: 0; 1 after a failure, which leaves none of
// the files it made; kDamagedArchive, with everything written, where an
// archive's entry table is damaged; or else kSomeFramesNotCarried, with
// everything written, where an import of the export would not draw some
// frame as the archive does, which the manifest marks and errors tells
// frame by frame.
int exportSprites(const ExportRequest& request, Progress& progress, std::ostream& errors);

}  // namespace qzgfx::sprites

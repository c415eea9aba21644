#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "sprites/progress.h"

namespace qzgfx::sprites {

struct DiffRequest {
  // The game whose palette colours the pictures where neither side is a game's folder.
  std::filesystem::path gameFolder;
  // The archive to compare ("shapes"), or all of them; where a side is a
  // file, what kind of archive it is, unless its name says so.
  std::string archive;
  // Archive files, or games' folders (the ones that hold STATIC).
  std::filesystem::path oldPath;
  std::filesystem::path newPath;
  bool json = false;
  // A folder for a picture of each changed frame: old, new and where they differ.
  std::optional<std::filesystem::path> pictures;
  // Whether pictures of an earlier comparison there may be replaced.
  bool force = false;
};

// The exit statuses, as diff(1) has them.
inline constexpr int kArchivesDrawTheSame = 0;
inline constexpr int kArchivesDiffer = 1;
inline constexpr int kDiffFailed = 2;

// Compares two archives, or the archives (and palettes) of two games, by
// what they draw rather than by their bytes: the entries added, removed and
// changed, and for each changed entry its frames added, removed, moved (its
// offsets), resized, or repainted (the pixels of the frame's own picture,
// the frames' top-left corners laid on each other, that differ in colour or
// in whether they are drawn); a record laid out otherwise that draws the
// same is the same. Writes the report on output, as text or JSON. Returns
// kArchivesDrawTheSame, kArchivesDiffer or kDiffFailed, after which errors
// says why and no picture is left.
int diffArchives(const DiffRequest& request, Progress& progress, std::ostream& output, std::ostream& errors);

}  // namespace qzgfx::sprites

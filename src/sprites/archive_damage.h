#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "archive/archive_reader.h"

namespace qzgfx::sprites {

// What an archive's entry table says that the file cannot hold: entries
// whose data reach past the end of the file (or begin before its start),
// and entries whose data overlap another's without being the same shape
// (entries that share a shape begin at one place, and are sound).
struct ArchiveDamage {
  // What is wrong with the header or the entry table itself, where anything is.
  std::string table;
  std::vector<int> pastEnd;
  // The entries whose data begin inside an entry that begins before them.
  std::vector<int> overlapping;

  bool any() const { return !table.empty() || !pastEnd.empty() || !overlapping.empty(); }
  // "35 entries reach past the end of the file, 2 overlap another", for a summary.
  std::string summary() const;
};

ArchiveDamage findDamage(ArchiveReader& archive);

// Says on errors, a line for each kind, which entries of the archive (named
// so) are damaged; returns whether any are.
bool sayDamage(ArchiveReader& archive, const std::string& archiveName, std::ostream& errors);

// The exit status of a command that did all it could with an archive whose
// entry table is damaged: what it wrote holds what the viewer draws of the
// archive, not the archive as it was made.
inline constexpr int kDamagedArchive = 4;

}  // namespace qzgfx::sprites

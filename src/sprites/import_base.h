#pragma once

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/archive_writer.h"
#include "sprites/sprite_manifest.h"

namespace qzgfx::sprites {

// The archive that an import of some entries puts them into (import
// --onto BASE.FLX): every entry outside the export's range keeps its bytes.
class BaseArchive {
 public:
  // Opens it and reads its entry table; says why on errors where it cannot,
  // and which of its entries are damaged.
  bool open(const std::filesystem::path& path, std::ostream& errors);
  int entryCount() const { return reader_.entryCount(); }

  // Adds each entry outside range that holds data, and that withFrames does
  // not mark as built already, to archive with its
  // shape's bytes as the base holds them, entries that share a shape there
  // sharing it again, and marks them in withFrames. False, with the reason
  // on errors, where the archive would grow past mostBytes.
  bool addEntriesOutside(const EntryRange& range, ArchiveBuilder& archive, std::vector<bool>& withFrames,
                         std::size_t mostBytes, std::ostream& errors);

 private:
  ArchiveReader reader_;
  std::string fileName_;
};

}  // namespace qzgfx::sprites

/*
 * Looks up and words the entries of kGameArchives, whose order decides both the menu numbers and
 * the contents list.
 */
#include "archive/game_archives.h"

namespace qzgfx {

// The number comes from the element's address, so archive must be the table's own entry, not a
// copy: the second entry gives 1 + 1 = 2.
int archiveNumber(const GameArchive& archive) { return static_cast<int>(&archive - kGameArchives.data()) + 1; }

std::string archivePath(std::string_view archiveName) { return "STATIC\\" + std::string(archiveName) + ".FLX"; }

std::string archivePath(const GameArchive& archive) { return archivePath(archive.name); }

const GameArchive* archiveHolding(std::string_view contents) {
  for (const GameArchive& archive : kGameArchives) {
    if (archive.contents == contents) return &archive;
  }
  return nullptr;
}

std::string archiveContentsList() {
  std::string list;
  for (std::size_t at = 0; at < kGameArchives.size(); ++at) {
    if (at > 0) list += at + 1 == kGameArchives.size() ? " and " : ", ";
    list += kGameArchives[at].contents;
  }
  return list;
}

}  // namespace qzgfx

/*
 * Carries over entries of an existing archive that an import does not replace. Opening sets up the
 * reader and the name used in messages, so it must succeed before entries are added. Entries are
 * then walked in ascending order, each one skipped, shared with an earlier entry or copied byte
 * for byte.
 */
#include "sprites/import_base.h"

#include <unordered_map>

#include "common/utf8_paths.h"
#include "sprites/archive_damage.h"

namespace qzgfx::sprites {

bool BaseArchive::open(const std::filesystem::path& path, std::ostream& errors) {
  fileName_ = utf8Name(path);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error) || !reader_.open(path)) {
    errors << "qzgfx-sprites: cannot read " << fileName_
           << (std::filesystem::is_directory(path, error) ? ": it is a folder" : "") << '\n';
    return false;
  }
  // Damaged entries are only reported; the archive still counts as open.
  sayDamage(reader_, fileName_, errors);
  return true;
}

bool BaseArchive::addEntriesOutside(const EntryRange& range, ArchiveBuilder& archive, std::vector<bool>& withFrames,
                                    std::size_t mostBytes, std::ostream& errors) {
  // The first entry outside the range of each shape, by where the shape lies.
  std::unordered_map<std::uint64_t, int> shapes;
  std::vector<std::uint8_t> bytes;
  for (int entry = 0; entry < reader_.entryCount(); ++entry) {
    // An entry the manifest lists beyond its range is the manifest's.
    if (range.holds(entry) || reader_.isEmpty(entry) || withFrames[entry]) continue;
    const std::int32_t size = reader_.entrySize(entry);
    // Start in the high half, size in the low: start 16 and size 4 give 0x1000000004. Going
    // through unsigned 32 bits keeps a negative value from spilling into the other half.
    const std::uint64_t key =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(reader_.entryStart(entry))) << 32) |
        static_cast<std::uint32_t>(size);
    const auto [shape, isNew] = shapes.try_emplace(key, entry);
    if (!isNew) {
      // The entry shared with was added earlier in this walk, so its shape is already in the
      // builder.
      archive.shareShape(static_cast<std::size_t>(entry), static_cast<std::size_t>(shape->second));
      withFrames[entry] = true;
      continue;
    }
    // Starts count from 1: start 1 and size 10 just fit a file of 10 bytes. The sum is made in 64
    // bits so that it cannot overflow.
    if (reader_.entryStart(entry) < 1 ||
        static_cast<std::int64_t>(reader_.entryStart(entry)) - 1 + size > reader_.file().length()) {
      errors << "qzgfx-sprites: " << fileName_ << ": entry " << entry
             << " reaches past the end of the file, so its bytes cannot be kept as they are; export and import "
                "the whole archive instead, which keeps what the viewer draws of it\n";
      return false;
    }
    // Checked before the shape is read or added, so the builder is not taken past the limit here.
    if (archive.size() + static_cast<std::size_t>(size) > mostBytes) {
      errors << "qzgfx-sprites: the archive would be larger than 2 GiB\n";
      return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    reader_.file().seek(reader_.entryStart(entry));
    reader_.file().read(bytes);
    archive.addShape(static_cast<std::size_t>(entry), bytes);
    withFrames[entry] = true;
  }
  return true;
}

}  // namespace qzgfx::sprites

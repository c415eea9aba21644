/*
 * Reads an archive's entry table and searches it for entries with data, those of size 1 or more,
 * up to the last index that readArchiveIndex returned.
 */
#include "archive/archive_index.h"

#include <algorithm>

#include "archive/archive_layout.h"

namespace qzgfx {
namespace {

constexpr auto kEntryCountPosition = static_cast<FilePosition>(kEntryCountOffset + 1);
constexpr auto kEntryTablePosition = static_cast<FilePosition>(kEntryTableOffset + 1);
// Each row is read as its offset and its size in turn.
static_assert(kEntryRowBytes == 2 * kEntrySizeOffset);

}  // namespace

std::int16_t readArchiveIndex(InputFile& archive, ArchiveIndex& index) {
  archive.seek(kEntryCountPosition);
  const int count = std::min<int>(archive.readInt16(), kArchiveIndexCapacity);
  archive.seek(kEntryTablePosition);
  int rows = 0;
  for (; rows < count; ++rows) {
    const std::int32_t offset = archive.readInt32();
    const std::int32_t size = archive.readInt32();
    if (archive.pastEnd()) break;
    // Unsigned addition keeps the largest offset from overflowing; offset 0 becomes position 1.
    index.starts[rows] = static_cast<FilePosition>(static_cast<std::uint32_t>(offset) + 1u);
    index.sizes[rows] = size;
  }
  // With no whole row, or a count of 0 or less, this is -1, and hasNonEmptyEntry then searches an
  // empty range.
  return static_cast<std::int16_t>(rows - 1);
}

bool hasNonEmptyEntry(const ArchiveIndex& index, std::int16_t lastEntryIndex) {
  return std::any_of(index.sizes.begin(), index.sizes.begin() + (lastEntryIndex + 1),
                     [](std::int32_t size) { return size >= 1; });
}

std::int16_t findNonEmptyEntry(const ArchiveIndex& index, std::int16_t lastEntryIndex, std::int16_t entry,
                               std::int16_t direction) {
  while (index.sizes[entry] < 1) {
    entry = static_cast<std::int16_t>(entry + direction);
    // With last index 4, a step of -1 from 0 goes on at 4.
    if (entry < 0) entry = lastEntryIndex;
    if (entry > lastEntryIndex) entry = 0;
  }
  return entry;
}

}  // namespace qzgfx

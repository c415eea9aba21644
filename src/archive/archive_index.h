#pragma once

#include <array>
#include <cstdint>

#include "platform/input_file.h"

namespace qzgfx {

inline constexpr int kArchiveIndexCapacity = 2048;

// The entry table of the open archive. Only rows 0..lastEntryIndex belong to
// it; higher rows keep what an earlier archive left there.
struct ArchiveIndex {
  std::array<FilePosition, kArchiveIndexCapacity> starts{};
  std::array<std::int32_t, kArchiveIndexCapacity> sizes{};
};

// Reads the entry count and the entry table, and returns the last valid
// entry index (the count minus 1). At most the table's capacity is read, and a
// table that runs past the end of the file is cut after its last whole row.
std::int16_t readArchiveIndex(InputFile& archive, ArchiveIndex& index);

// Whether any of the entries 0..lastEntryIndex holds data.
bool hasNonEmptyEntry(const ArchiveIndex& index, std::int16_t lastEntryIndex);

// The first entry with data, starting at index and stepping by direction with
// wrap-around. There must be one, and index must lie in 0..lastEntryIndex.
std::int16_t findNonEmptyEntry(const ArchiveIndex& index, std::int16_t lastEntryIndex, std::int16_t entry,
                               std::int16_t direction);

}  // namespace qzgfx

/*
 * Checks an archive's entry table against the length of its file and puts the result into words.
 * findDamage turns each entry that is not empty into a range of offsets, notes ranges that leave
 * the file, then sorts them by start to find those that begin inside an earlier one. sayDamage
 * runs it and writes a warning for each kind of damage, while ArchiveDamage::summary gives the
 * same findings as counts in one phrase.
 */
#include "sprites/archive_damage.h"

#include <algorithm>
#include <cstdint>

#include "archive/archive_layout.h"

namespace qzgfx::sprites {
namespace {

// "3, 5-9, 12": entry numbers in order, runs of them as ranges.
std::string entryList(std::vector<int> entries) {
  std::sort(entries.begin(), entries.end());
  std::string list;
  for (std::size_t at = 0; at < entries.size();) {
    // Widens the run while the next number is one higher: 3, 5, 6, 7 gives "3", then "5-7".
    std::size_t end = at;
    while (end + 1 < entries.size() && entries[end + 1] == entries[end] + 1) ++end;
    if (!list.empty()) list += ", ";
    list += std::to_string(entries[at]);
    if (end > at) {
      list += '-';
      list += std::to_string(entries[end]);
    }
    at = end + 1;
  }
  return list;
}

std::string counted(std::size_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string ArchiveDamage::summary() const {
  // The parts are joined by commas, and the text stays empty when nothing is wrong.
  std::string text = table;
  if (!pastEnd.empty()) {
    if (!text.empty()) text += ", ";
    text += counted(pastEnd.size(), "entry reaches", "entries reach") + " past the end of the file";
  }
  if (!overlapping.empty()) {
    if (!text.empty()) text += ", ";
    text += counted(overlapping.size(), "entry overlaps", "entries overlap") + " another entry";
  }
  return text;
}

// Seeks in the archive's own file, so a caller must not count on its read position afterwards.
ArchiveDamage findDamage(ArchiveReader& archive) {
  ArchiveDamage damage;
  const std::int64_t length = archive.file().length();
  // The reader keeps the rows of the table that the file holds; the header says how many there should be.
  archive.file().seek(static_cast<FilePosition>(kEntryCountOffset + 1));
  const int declared = std::min<int>(archive.file().readInt16(), kArchiveIndexCapacity);
  struct Extent {
    std::int64_t start;
    std::int64_t end;  // one past the last byte, as offsets
    int entry;
  };
  // Tested first, because a count taken from a header that is cut short says nothing about the
  // table.
  if (length < static_cast<std::int64_t>(kEntryTableOffset)) {
    damage.table = "the file ends inside the archive's header";
  } else if (declared > archive.entryCount()) {
    damage.table = "its table of " + counted(static_cast<std::size_t>(declared), "entry", "entries") + " ends after " +
                   std::to_string(archive.entryCount()) + " at the end of the file";
  }
  std::vector<Extent> extents;
  for (int entry = 0; entry < archive.entryCount(); ++entry) {
    if (archive.isEmpty(entry)) continue;
    // Positions in the file count from 1 and offsets from 0. An entry at position 101 with 50
    // bytes runs from offset 100 to 150, which still fits a file of 150 bytes.
    const std::int64_t start = static_cast<std::int64_t>(archive.entryStart(entry)) - 1;
    const std::int64_t end = start + archive.entrySize(entry);
    if (start < 0 || end > length) damage.pastEnd.push_back(entry);
    // An entry that leaves the file is kept here too, so it can be listed under both kinds of
    // damage.
    extents.push_back({start, end, entry});
  }
  std::sort(extents.begin(), extents.end(), [](const Extent& one, const Extent& other) {
    return one.start != other.start ? one.start < other.start : one.entry < other.entry;
  });
  // Entries that begin at one place share a shape; each is checked against
  // the entry reaching furthest among those that begin before it.
  const Extent* furthest = nullptr;
  // Each group is checked in full before it may move furthest, so entries with one start never
  // count against each other. With ranges 0-100, 0-40 and 60-90, the first two pass, furthest
  // becomes 0-100, and the third is listed since 60 lies before 100. A range that starts exactly
  // at 100 would pass.
  for (std::size_t group = 0; group < extents.size();) {
    std::size_t end = group;
    while (end < extents.size() && extents[end].start == extents[group].start) ++end;
    for (std::size_t at = group; at < end; ++at) {
      if (furthest != nullptr && furthest->end > extents[at].start) damage.overlapping.push_back(extents[at].entry);
    }
    for (std::size_t at = group; at < end; ++at) {
      if (furthest == nullptr || extents[at].end > furthest->end) furthest = &extents[at];
    }
    group = end;
  }
  // They were found in the order of their starts; this puts them back in the order of their
  // numbers.
  std::sort(damage.overlapping.begin(), damage.overlapping.end());
  return damage;
}

bool sayDamage(ArchiveReader& archive, const std::string& archiveName, std::ostream& errors) {
  const ArchiveDamage damage = findDamage(archive);
  if (!damage.table.empty()) {
    errors << "qzgfx-sprites: warning: " << archiveName << " is damaged: " << damage.table << " ("
           << archive.file().length() << " bytes)\n";
  }
  if (!damage.pastEnd.empty()) {
    errors << "qzgfx-sprites: warning: " << archiveName
           << " is damaged: " << (damage.pastEnd.size() == 1 ? "entry " : "entries ") << entryList(damage.pastEnd)
           << (damage.pastEnd.size() == 1 ? " reaches" : " reach") << " past the end of the file ("
           << archive.file().length() << " bytes)\n";
  }
  if (!damage.overlapping.empty()) {
    errors << "qzgfx-sprites: warning: " << archiveName
           << " is damaged: " << (damage.overlapping.size() == 1 ? "entry " : "entries ")
           << entryList(damage.overlapping) << (damage.overlapping.size() == 1 ? " begins" : " begin")
           << " inside the data of another entry\n";
  }
  return damage.any();
}

}  // namespace qzgfx::sprites

#pragma once

#include <cstdint>
#include <filesystem>

#include "archive/archive_index.h"
#include "archive/shape_frames.h"
#include "platform/display.h"
#include "platform/input_file.h"

namespace qzgfx {

// One archive read as the viewer reads it: its entry table once, then one
// shape's frame table and one frame's header and row offsets at a time, so
// that no more than one frame is held however large the archive is. It
// keeps the counts of what it has read beside the tables: the entries, and
// the frames of the loaded shape.
class ArchiveReader {
 public:
  // Opens the archive and reads its entry table.
  bool open(const std::filesystem::path& path);
  // The archive another reader has open, with its entry table, read through
  // a file of its own, so that another thread may read it beside the other.
  bool openSameArchive(const ArchiveReader& other);
  void close();

  int entryCount() const { return lastEntryIndex_ + 1; }
  std::int16_t lastEntryIndex() const { return lastEntryIndex_; }
  bool isEmpty(int entry) const { return index_.sizes[entry] < 1; }
  // Whether the entry exists and holds data.
  bool holdsShape(int entry) const { return entry >= 0 && entry <= lastEntryIndex_ && !isEmpty(entry); }
  bool hasImages() const { return hasNonEmptyEntry(index_, lastEntryIndex_); }
  // The first entry with data from entry on, stepping by direction with
  // wrap-around; there must be one, and entry must exist.
  std::int16_t nearestShape(std::int16_t entry, std::int16_t direction) const {
    return findNonEmptyEntry(index_, lastEntryIndex_, entry, direction);
  }
  // Where an entry lies in the file and its size; 0 for one that does not exist.
  FilePosition entryStart(int entry) const { return entry >= 0 && entry < entryCount() ? index_.starts[entry] : 0; }
  std::int32_t entrySize(int entry) const { return entry >= 0 && entry < entryCount() ? index_.sizes[entry] : 0; }

  // Reads the frame table of an entry with data and returns its frame count.
  int loadShape(int entry);
  // Forgets the loaded shape: a shown position that names no shape has no frames.
  void unloadShape() { frameCount_ = 0; }
  std::int16_t frameCount() const { return frameCount_; }
  FilePosition frameStart(int frame) const { return frame >= 0 && frame < frameCount_ ? frames_.starts[frame] : 0; }
  std::int32_t frameSize(int frame) const { return frame >= 0 && frame < frameCount_ ? frames_.sizes[frame] : 0; }

  // Reads the header and row offsets of a frame of the loaded shape.
  FrameHeaderRead loadFrame(int frame);
  const FrameHeader& header() const { return header_; }
  const RowStartTable& rows() const { return rows_; }
  // Draws the loaded frame on the screen with its column 0, row 0 at (left, top).
  void drawFrame(int left, int top, Display& display);

  InputFile& file() { return file_; }
  const InputFile& file() const { return file_; }

 private:
  InputFile file_;
  ArchiveIndex index_;
  std::int16_t lastEntryIndex_ = -1;
  ShapeFrameTable frames_;
  std::int16_t frameCount_ = 0;
  FrameHeader header_;
  RowStartTable rows_;
};

}  // namespace qzgfx

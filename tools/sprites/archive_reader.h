#pragma once

#include <filesystem>

#include "archive/archive_index.h"
#include "archive/shape_frames.h"
#include "platform/binary_file.h"

namespace qzgfx {

// One archive read as the viewer reads it: its entry table once, then one
// shape's frame table and one frame's header and row offsets at a time, so
// that no more than one frame is held however large the archive is.
class ArchiveReader {
 public:
  bool open(const std::filesystem::path& path);

  int entryCount() const { return lastEntryIndex_ + 1; }
  bool isEmpty(int entry) const { return index_.sizes[entry] < 1; }

  // Reads the frame table of an entry with data and returns its frame count.
  int loadShape(int entry);
  // Reads the header and row offsets of a frame of the loaded shape.
  FrameHeaderRead loadFrame(int frame);

  InputFile& file() { return file_; }
  const FrameHeader& header() const { return header_; }
  const RowStartTable& rows() const { return rows_; }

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

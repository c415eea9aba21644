/*
 * Ties the table, frame and drawing functions to one open file, each step filling what the next
 * one reads: open, then loadShape, loadFrame and drawFrame.
 */
#include "archive/archive_reader.h"

#include "archive/frame_decoder.h"

namespace qzgfx {

bool ArchiveReader::open(const std::filesystem::path& path) {
  if (!file_.open(path)) return false;
  lastEntryIndex_ = readArchiveIndex(file_, index_);
  frameCount_ = 0;
  return true;
}

bool ArchiveReader::openSameArchive(const ArchiveReader& other) {
  if (!file_.openSameFile(other.file_)) return false;
  index_ = other.index_;
  lastEntryIndex_ = other.lastEntryIndex_;
  // The frame table is not copied, so a shape must be loaded here before its frames.
  frameCount_ = 0;
  return true;
}

void ArchiveReader::close() { file_.close(); }

int ArchiveReader::loadShape(int entry) {
  frameCount_ = readShapeFrameTable(file_, index_.starts[entry], frames_);
  return frameCount_;
}

FrameHeaderRead ArchiveReader::loadFrame(int frame) {
  return readFrameHeader(file_, frames_, frameCount_, static_cast<std::int16_t>(frame), header_, rows_);
}

void ArchiveReader::drawFrame(int left, int top, Display& display) {
  decodeFrame(file_, header_, rows_, left, top, display);
}

}  // namespace qzgfx

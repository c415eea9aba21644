#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>

namespace qzgfx {

// A 1-based byte position in a file: the byte at offset 0 is position 1.
using FilePosition = std::int32_t;

// A file opened for reading through one buffer, so that reading a frame row
// by row costs no system call while the rows lie inside the buffer. A read
// beyond the end of the file (or before its start) gives 0 and marks the
// reader past its end until the next seek; the game-file readers stop there.
class InputFile {
 public:
  // A frame's record is at most 64 KiB, so the fill that its header starts
  // holds the whole frame, and redrawing it reads from memory.
  static constexpr std::int64_t kBufferBytes = 64 * 1024;

  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  bool open(const std::filesystem::path& path);
  void close();
  bool isOpen() const { return descriptor_ >= 0; }

  void seek(FilePosition position) {
    offset_ = static_cast<std::int64_t>(position) - 1;
    pastEnd_ = false;
  }
  FilePosition position() const { return static_cast<FilePosition>(offset_ + 1); }
  std::int64_t length() const { return length_; }
  bool pastEnd() const { return pastEnd_; }

  std::uint8_t readByte();
  std::uint16_t readUInt16();
  std::int16_t readInt16() { return static_cast<std::int16_t>(readUInt16()); }
  std::int32_t readInt32();
  // Fills bytes from the read position, with 0 for what lies past the end,
  // and returns how many came from the file.
  std::size_t read(std::span<std::uint8_t> bytes);
  void skip(int count);

  // The bytes from the read position on, in place in the buffer: at most
  // count, and no more than the buffer holds there (it is refilled from the
  // position when it holds none of them). Empty at the end of the file or
  // outside it. The position stays until consume takes what was used.
  std::span<const std::uint8_t> peek(std::int64_t count);
  void consume(std::int64_t count) {
    offset_ += count;
    bytesServed_ += count;
  }

  // How many bytes the reads and consume have handed out since the file was
  // opened: what reading something really cost.
  std::int64_t bytesServed() const { return bytesServed_; }

 private:
  bool fill(std::int64_t from);
  bool buffered(std::int64_t offset) const { return offset >= bufferOffset_ && offset < bufferOffset_ + bufferLength_; }

  int descriptor_ = -1;
  std::int64_t length_ = 0;
  std::int64_t offset_ = 0;
  bool pastEnd_ = false;
  std::int64_t bytesServed_ = 0;
  // Left unset: only the bytes a fill has read are ever looked at.
  std::array<std::uint8_t, kBufferBytes> buffer_;
  std::int64_t bufferOffset_ = 0;
  std::int64_t bufferLength_ = 0;
};

// A file written under a temporary name in the folder of its final name and
// put in place of that name only when every write and the close succeeded, so
// that a failed write never destroys the file it was meant to replace and
// leaves nothing behind. A folder, or a file the user may not write, is never
// replaced.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the temporary file of a write that was not committed.
  ~ReplacingFile();

  bool create(const std::filesystem::path& path);
  // A failed write is remembered, and commit reports it.
  void write(std::span<const std::uint8_t> bytes);
  // Puts the written file in place of the final name; false, with nothing
  // left behind, when any step failed.
  bool commit();
  // Whether the committed file took the place of one that was there.
  bool replacedAFile() const { return replacedAFile_; }

 private:
  static constexpr std::size_t kBufferSize = 16384;

  bool putInPlace();
  void abandon();

  int descriptor_ = -1;
  bool failed_ = false;
  bool nameWasFree_ = false;
  bool replacedAFile_ = false;
  std::filesystem::path path_;
  std::filesystem::path temporary_;
  // Left unset: only the bytes written are looked at, and every picture
  // exported makes a ReplacingFile.
  std::array<std::uint8_t, kBufferSize> buffer_;
  std::size_t buffered_ = 0;
};

// Writes a whole file the ReplacingFile way.
bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Writes a working file of the program's own in place, the parts one after
// another: cheaper than a replacement where the same file is written again
// and again. Whatever else had the name is never written through: a link,
// or a file with another name as well, is removed first; a folder of the
// name makes it fail. A failed write may leave the file cut short.
bool overwriteOwnFile(const std::filesystem::path& path, std::initializer_list<std::span<const std::uint8_t>> parts);

// Whether a regular file of the name is there and may be opened for reading.
bool isReadableFile(const std::filesystem::path& path);

// Removes a working file of the program's own; a folder of the name stays.
void removeOwnFile(const std::filesystem::path& path);

}  // namespace qzgfx

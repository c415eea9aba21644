#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/file_identity.h"

namespace qzgfx {

class InputFolder;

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

  // Only a regular file is opened, and no pipe or device is waited on to
  // find out what it is.
  bool open(const std::filesystem::path& path);
  // The file another reader has open, read through a buffer of its own, so
  // that another thread may read the same file beside it.
  bool openSameFile(const InputFile& other);
  void close();
  bool isOpen() const { return descriptor_ >= 0; }

  void seek(FilePosition position) {
    offset_ = static_cast<std::int64_t>(position) - 1;
    pastEnd_ = false;
  }
  FilePosition position() const { return static_cast<FilePosition>(offset_ + 1); }
  std::int64_t length() const { return length_; }
  // Which file it is, so that a file read before is known by it.
  const FileIdentity& identity() const { return identity_; }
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
  friend class InputFolder;

  // Takes a file just opened where it is a regular file, and closes it else.
  bool adopt(int descriptor);
  // Starts reading a file just opened, from its first byte.
  void take(int descriptor, std::int64_t length);
  bool fill(std::int64_t from);
  bool buffered(std::int64_t offset) const { return offset >= bufferOffset_ && offset < bufferOffset_ + bufferLength_; }

  int descriptor_ = -1;
  std::int64_t length_ = 0;
  FileIdentity identity_;
  std::int64_t offset_ = 0;
  bool pastEnd_ = false;
  std::int64_t bytesServed_ = 0;
  // Left unset: only the bytes a fill has read are ever looked at.
  std::array<std::uint8_t, kBufferBytes> buffer_;
  std::int64_t bufferOffset_ = 0;
  std::int64_t bufferLength_ = 0;
};

// A folder that inputs are named from, held open, such as the folder of a
// manifest and of the pictures it names: each name is looked up in this
// folder, whatever takes its path meanwhile.
class InputFolder {
 public:
  // Where a path may lead.
  enum class Reach { Inside = 0, Anywhere = 1 };

  InputFolder() = default;
  InputFolder(const InputFolder&) = delete;
  InputFolder& operator=(const InputFolder&) = delete;
  ~InputFolder();

  bool open(const std::filesystem::path& path);
  // Whether a path, by its text alone, stays inside a folder: it is
  // relative and never climbs above it.
  static bool staysInside(const std::filesystem::path& path);
  // Opens the regular file at a path counted from the folder (or absolute,
  // where it may lead anywhere). Inside, only a file in the folder or below
  // it is opened, reached through no link that leads out (and where the
  // system cannot tell where links lead, through no link at all).
  bool openFile(InputFile& file, const std::filesystem::path& path, Reach reach) const;

 private:
  int descriptor_ = -1;
  // Where Windows, which opens no file relative to an open folder, finds it.
  std::filesystem::path path_;
};

// The bytes of a regular file; nothing for a folder, a device, a pipe or a
// file that cannot be read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path);

// Whether a regular file of the name is there and may be opened for reading.
bool isReadableFile(const std::filesystem::path& path);

}  // namespace qzgfx

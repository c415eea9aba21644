#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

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
  // Starts reading a file just opened, from its first byte.
  void take(int descriptor, std::int64_t length);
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

// What an output does with a device, a pipe or a socket at its name: the
// command-line tools write into it as a stream; the viewer's saves refuse it.
enum class StreamTarget { Written = 0, Refused = 1 };

// The name that stands for standard output where a command-line tool writes
// one file.
inline constexpr std::string_view kStandardOutputName = "-";

// Every output of every program, by what stands at its name when it is made:
// - nothing, or a regular file the user may write: the new file is written
//   in the same folder, without a name where nothing stood (and the system
//   can name it later) or else under a temporary name, and put in place
//   only when every write and the close succeeded, so that a failed write
//   never destroys the file it was meant to replace and leaves nothing
//   behind;
// - a symbolic link: the file it names is written that way, in its own
//   folder, and the link stays;
// - a device, a pipe or a socket (and "-", standard output, where streams
//   are written): written into as it stands, or refused;
// - a folder, or a file the user may not write: refused.
// Nothing that is not a regular file is ever removed or renamed over.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file of a write that was not committed.
  ~OutputFile();

  bool create(const std::filesystem::path& path, StreamTarget streams);
  // A failed write is remembered, and commit reports it.
  void write(std::span<const std::uint8_t> bytes);
  // Puts the written file in place (or ends the stream); false, with no file
  // left behind, when any step failed.
  bool commit();
  // The file the commit made where nothing stood (the file a link names,
  // for a link), so that whoever made it may take it away again; nothing
  // where it replaced a file or wrote into a stream.
  const std::optional<std::filesystem::path>& madeFile() const { return madeFile_; }

 private:
  static constexpr std::size_t kBufferSize = 16384;

  bool createStream(const std::filesystem::path& path, bool standardOutput);
  bool createReplacement(const std::filesystem::path& finalPath, bool nameWasFree);
  // Gives the file a temporary name of its own in the final name's folder,
  // trying names until makeAt makes one that was free.
  bool nameTemporary(const std::function<bool(const std::filesystem::path&)>& makeAt);
  bool nameUnnamed();
  bool putInPlace();
  void abandon();

  int descriptor_ = -1;
  bool stream_ = false;
  bool failed_ = false;
  bool nameWasFree_ = false;
  bool holdsTemporaryCount_ = false;
  // Written without a name, which the commit gives it.
  bool unnamed_ = false;
  std::optional<std::filesystem::path> madeFile_;
  std::filesystem::path path_;
  std::filesystem::path temporary_;
  // Left unset: only the bytes written are looked at, and every picture
  // exported makes an OutputFile.
  std::array<std::uint8_t, kBufferSize> buffer_;
  std::size_t buffered_ = 0;
};

// Writes a whole file the OutputFile way.
bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, StreamTarget streams);

// The bytes of a regular file; nothing for a folder, a device, a pipe or a
// file that cannot be read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path);

// A working file of the program's own, such as the capture file of a save,
// written in place rather than replaced, since it is written again and
// again. It is a regular file of the name with no other name, made or taken
// over, and held under an advisory lock (where the file system keeps locks)
// from open until it is closed or removed, so that programs working in one
// folder take turns with it. Nothing else of the name is written through or
// removed: a link, a pipe, a device or a folder makes open fail; a file with
// another name as well loses this name first, so that the other stays as it
// was.
class WorkingFile {
 public:
  WorkingFile() = default;
  WorkingFile(const WorkingFile&) = delete;
  WorkingFile& operator=(const WorkingFile&) = delete;
  ~WorkingFile() { close(); }

  // Waits for the lock. With create false, only a file that is there is taken.
  bool open(const std::filesystem::path& path, bool create);
  // Replaces the file's contents by the parts, one after another. A failed
  // write may leave the file cut short.
  bool overwrite(std::initializer_list<std::span<const std::uint8_t>> parts) const;
  // Removes the name, if it still is this file, and lets go of it.
  void remove();
  void close();

 private:
  int descriptor_ = -1;
  std::filesystem::path path_;
};

// Whether a regular file of the name is there and may be opened for reading.
bool isReadableFile(const std::filesystem::path& path);

}  // namespace qzgfx

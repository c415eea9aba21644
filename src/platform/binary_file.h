#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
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
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  bool open(const std::filesystem::path& path);
  void close();
  bool isOpen() const { return descriptor_ >= 0; }

  void seek(FilePosition position);
  FilePosition position() const { return static_cast<FilePosition>(offset_ + 1); }
  std::int64_t length() const { return length_; }
  bool pastEnd() const { return pastEnd_; }

  std::uint8_t readByte();
  std::uint16_t readUInt16();
  std::int16_t readInt16() { return static_cast<std::int16_t>(readUInt16()); }
  std::int32_t readInt32();
  void read(std::span<std::uint8_t> bytes);
  void skip(int count);

 private:
  static constexpr std::int64_t kBufferSize = 8192;

  bool fill(std::int64_t from);

  int descriptor_ = -1;
  std::int64_t length_ = 0;
  std::int64_t offset_ = 0;
  bool pastEnd_ = false;
  std::array<std::uint8_t, kBufferSize> buffer_{};
  std::int64_t bufferOffset_ = 0;
  std::int64_t bufferLength_ = 0;
};

// Writes a whole file through a temporary file beside it, so that a failed
// write never leaves a half-written file under the name.
bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace qzgfx

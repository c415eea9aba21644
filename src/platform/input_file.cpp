/*
 * Serves reads at any offset out of one buffer that moves over the file. Every read looks in the
 * buffer first and calls fill only when its offset lies outside it. Bulk reads are built on peek,
 * which shows buffered bytes in place, and consume, which moves past them. Reads beyond either end
 * give zeros and still move the position.
 */
#include "platform/input_file.h"

#include <algorithm>

// Reading through the buffer, the same on every system; the system's own
// calls are in input_file_posix.cpp and input_file_windows.cpp.

namespace qzgfx {

InputFile::~InputFile() { close(); }

void InputFile::take(int descriptor, std::int64_t length) {
  descriptor_ = descriptor;
  length_ = length;
  offset_ = 0;
  pastEnd_ = false;
  bytesServed_ = 0;
  // An empty buffer makes the first read fill it, so bytes of a file read earlier are not taken
  // for this one's.
  bufferOffset_ = 0;
  bufferLength_ = 0;
}

std::uint8_t InputFile::readByte() {
  const std::int64_t offset = offset_++;
  if (offset < 0 || offset >= length_ || descriptor_ < 0) {
    pastEnd_ = true;
    return 0;
  }
  if (!buffered(offset) && !fill(offset)) {
    pastEnd_ = true;
    return 0;
  }
  ++bytesServed_;
  return buffer_[offset - bufferOffset_];
}

std::uint16_t InputFile::readUInt16() {
  // Two statements fix the order of the reads, which the operands of one expression would not:
  // bytes 34 12 give 0x1234.
  const std::uint16_t low = readByte();
  const std::uint16_t high = readByte();
  return static_cast<std::uint16_t>(low | (high << 8));
}

std::int32_t InputFile::readInt32() {
  std::uint32_t value = 0;
  // Built unsigned, so that a high top byte is not shifted into a sign bit; FF FF FF FF becomes -1
  // in the final cast.
  for (int shift = 0; shift < 32; shift += 8) value |= static_cast<std::uint32_t>(readByte()) << shift;
  return static_cast<std::int32_t>(value);
}

std::size_t InputFile::read(std::span<std::uint8_t> bytes) {
  std::size_t got = 0;
  while (got < bytes.size()) {
    // For the step backwards below: with the buffer starting at 100000, reading 1000 bytes at
    // 99000 refills from 34464, so the buffer ends where the read does and holds the 64536 bytes
    // before it.
    const auto wanted = static_cast<std::int64_t>(bytes.size() - got);
    // A reader stepping backwards gets the bytes before these in the same
    // refill, so that reading rows last row first costs no more than forwards.
    if (offset_ >= 0 && offset_ < bufferOffset_ && offset_ < length_ && descriptor_ >= 0)
      fill(std::min(offset_, std::max<std::int64_t>(0, offset_ + wanted - kBufferBytes)));
    const std::span<const std::uint8_t> buffered = peek(wanted);
    if (buffered.empty()) break;
    std::copy(buffered.begin(), buffered.end(), bytes.begin() + static_cast<std::ptrdiff_t>(got));
    consume(std::ssize(buffered));
    got += buffered.size();
  }
  if (got < bytes.size()) {
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(got), bytes.end(), 0);
    // Moves by the full size asked for, but leaves the zeros out of bytesServed.
    offset_ += static_cast<std::int64_t>(bytes.size() - got);
    pastEnd_ = true;
  }
  return got;
}

// A negative count steps back; leaving the file is noticed only by a later read.
void InputFile::skip(int count) { offset_ += count; }

std::span<const std::uint8_t> InputFile::peek(std::int64_t count) {
  if (count <= 0 || offset_ < 0 || offset_ >= length_ || descriptor_ < 0) return {};
  if (!buffered(offset_) && !fill(offset_)) return {};
  const std::int64_t at = offset_ - bufferOffset_;
  // Cut at the buffer's end: at 65000 in a full buffer from 0, asking for 1000 gives 536.
  return std::span<const std::uint8_t>(buffer_).subspan(static_cast<std::size_t>(at),
                                                        static_cast<std::size_t>(std::min(count, bufferLength_ - at)));
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path) {
  InputFile file;
  if (!file.open(path)) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.length()));
  // A file that has shrunk since it was opened is refused here rather than returned with zeros at
  // its end.
  if (file.read(bytes) != bytes.size()) return std::nullopt;
  return bytes;
}

}  // namespace qzgfx

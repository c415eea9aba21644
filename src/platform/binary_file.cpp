#include "platform/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace qzgfx {

InputFile::~InputFile() { close(); }

bool InputFile::open(const std::filesystem::path& path) {
  close();
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return false;
  }
  descriptor_ = descriptor;
  length_ = status.st_size;
  offset_ = 0;
  pastEnd_ = false;
  bufferOffset_ = 0;
  bufferLength_ = 0;
  return true;
}

void InputFile::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  length_ = 0;
  bufferLength_ = 0;
}

void InputFile::seek(FilePosition position) {
  offset_ = static_cast<std::int64_t>(position) - 1;
  pastEnd_ = false;
}

bool InputFile::fill(std::int64_t from) {
  bufferOffset_ = from;
  bufferLength_ = 0;
  while (bufferLength_ < kBufferSize) {
    const ssize_t got = ::pread(descriptor_, buffer_.data() + bufferLength_, kBufferSize - bufferLength_,
                                bufferOffset_ + bufferLength_);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bufferLength_ += got;
  }
  return bufferLength_ > 0;
}

std::uint8_t InputFile::readByte() {
  const std::int64_t offset = offset_++;
  if (offset < 0 || offset >= length_ || descriptor_ < 0) {
    pastEnd_ = true;
    return 0;
  }
  if ((offset < bufferOffset_ || offset >= bufferOffset_ + bufferLength_) && !fill(offset)) {
    pastEnd_ = true;
    return 0;
  }
  return buffer_[offset - bufferOffset_];
}

std::uint16_t InputFile::readUInt16() {
  const std::uint16_t low = readByte();
  const std::uint16_t high = readByte();
  return static_cast<std::uint16_t>(low | (high << 8));
}

std::int32_t InputFile::readInt32() {
  std::uint32_t value = 0;
  for (int shift = 0; shift < 32; shift += 8) value |= static_cast<std::uint32_t>(readByte()) << shift;
  return static_cast<std::int32_t>(value);
}

void InputFile::read(std::span<std::uint8_t> bytes) {
  for (std::uint8_t& byte : bytes) byte = readByte();
}

void InputFile::skip(int count) { offset_ += count; }

bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::filesystem::path temporary = path;
  temporary += ".part";
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t put = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    written += static_cast<std::size_t>(put);
  }
  const bool closed = ::close(descriptor) == 0;
  std::error_code error;
  if (written != bytes.size() || !closed) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  std::filesystem::rename(temporary, path, error);
  if (!error) return true;
  std::filesystem::remove(temporary, error);
  return false;
}

}  // namespace qzgfx

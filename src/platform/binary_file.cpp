/*
 * Reads regular files through a buffer and writes files either by replacement or in place. The
 * reader keeps its own offset and fills the buffer from it with pread; single bytes and blocks are
 * both served from that buffer. A replacing write runs create, write, commit: the bytes go to a
 * temporary file beside the final name, which a rename puts in place, and abandon clears up
 * whatever was not committed. The in-place write empties the file first, so a failure there can
 * leave it cut short.
 */
#include "platform/binary_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace qzgfx {

InputFile::~InputFile() { close(); }

bool InputFile::open(const std::filesystem::path& path) {
  close();
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  // A folder can also be opened read-only, so the type is checked on the descriptor before any
  // member changes.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return false;
  }
  descriptor_ = descriptor;
  length_ = status.st_size;
  offset_ = 0;
  pastEnd_ = false;
  bytesServed_ = 0;
  bufferOffset_ = 0;
  bufferLength_ = 0;
  return true;
}

void InputFile::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  // With no length and no buffered bytes, a read after close counts as past the end.
  length_ = 0;
  bufferLength_ = 0;
}

// Loops because pread may return fewer bytes than asked for. An error ends the fill as the end of
// the file does, and the bytes already read stay usable.
bool InputFile::fill(std::int64_t from) {
  bufferOffset_ = from;
  bufferLength_ = 0;
  while (bufferLength_ < kBufferBytes) {
    const ssize_t got = ::pread(descriptor_, buffer_.data() + bufferLength_, kBufferBytes - bufferLength_,
                                bufferOffset_ + bufferLength_);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bufferLength_ += got;
  }
  return bufferLength_ > 0;
}

std::uint8_t InputFile::readByte() {
  // The position moves on even when the read fails, so a value read past the end still advances by
  // its full size.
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
  // Two statements fix the order of the reads, low byte first: 34 12 in the file gives 0x1234.
  const std::uint16_t low = readByte();
  const std::uint16_t high = readByte();
  return static_cast<std::uint16_t>(low | (high << 8));
}

std::int32_t InputFile::readInt32() {
  // Collected unsigned, so that a top byte of 0x80 or more can be shifted by 24 without
  // overflowing a signed int.
  std::uint32_t value = 0;
  for (int shift = 0; shift < 32; shift += 8) value |= static_cast<std::uint32_t>(readByte()) << shift;
  return static_cast<std::int32_t>(value);
}

std::size_t InputFile::read(std::span<std::uint8_t> bytes) {
  std::size_t got = 0;
  while (got < bytes.size()) {
    // For 320 bytes at offset 100000, with the buffer starting at 100320, the refill starts at
    // 100000 + 320 - 65536 = 34784 and ends with this read, so the rows before it are buffered
    // too. The min keeps a read larger than the buffer from starting behind its own position.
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
    offset_ += static_cast<std::int64_t>(bytes.size() - got);
    pastEnd_ = true;
  }
  return got;
}

void InputFile::skip(int count) { offset_ += count; }

// The span points into buffer_, so the next refill changes what it shows. It may be shorter than
// count even before the end of the file, which is why read loops.
std::span<const std::uint8_t> InputFile::peek(std::int64_t count) {
  if (count <= 0 || offset_ < 0 || offset_ >= length_ || descriptor_ < 0) return {};
  if (!buffered(offset_) && !fill(offset_)) return {};
  const std::int64_t at = offset_ - bufferOffset_;
  return std::span<const std::uint8_t>(buffer_).subspan(static_cast<std::size_t>(at),
                                                        static_cast<std::size_t>(std::min(count, bufferLength_ - at)));
}

namespace {

// The final name stays free until the rename, and a name of its own keeps
// the temporary file from ever meeting a file of the user's.
constexpr int kTemporaryNameTries = 100;

// What stands at a file's final name: nothing, a file that may be replaced,
// or a folder or a file the user may not write, which is never replaced.
enum class FinalName { Free = 0, Replaceable = 1, Refused = 2 };

FinalName lookAt(const std::filesystem::path& path) {
  struct stat status {};
  // lstat looks at a link itself, so a link that leads nowhere still counts as a taken name.
  if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT ? FinalName::Free : FinalName::Refused;
  if (S_ISDIR(status.st_mode)) return FinalName::Refused;
  // access follows a link, so ENOENT here can mean a dangling link, which a rename may replace.
  return ::access(path.c_str(), W_OK) == 0 || errno == ENOENT ? FinalName::Replaceable : FinalName::Refused;
}

bool writeAll(int descriptor, std::span<const std::uint8_t> bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t put = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    written += static_cast<std::size_t>(put);
  }
  return true;
}

// A regular file of the name, with no other name, opened empty. Anything
// else of that name but a folder (a link, a pipe, a device) is removed
// first, so that nothing is ever written through it.
int openOwnFile(const std::filesystem::path& path) {
  struct stat status {};
  const bool exists = ::lstat(path.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) return -1;
  // Removing a name that shares its file with another leaves the contents under the other name
  // untouched.
  if (exists && (!S_ISREG(status.st_mode) || status.st_nlink > 1) && ::unlink(path.c_str()) != 0) return -1;
  // The name may have changed since lstat: O_NOFOLLOW refuses a link, and O_NONBLOCK keeps a pipe
  // from holding up the open. O_TRUNC is left out because the file is emptied only after the
  // opened descriptor passes the checks below.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (descriptor < 0) return -1;
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink > 1 ||
      ::ftruncate(descriptor, 0) != 0) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

}  // namespace

ReplacingFile::~ReplacingFile() { abandon(); }

bool ReplacingFile::create(const std::filesystem::path& path) {
  abandon();
  failed_ = false;
  buffered_ = 0;
  replacedAFile_ = false;
  if (path.filename().empty()) return false;
  const FinalName finalName = lookAt(path);
  if (finalName == FinalName::Refused) return false;
  nameWasFree_ = finalName == FinalName::Free;
  const std::filesystem::path folder = path.parent_path();
  // The temporary file shares the final name's folder because rename cannot cross file systems.
  // O_EXCL makes a taken name fail with EEXIST, and the next number is tried; any other error
  // would only repeat.
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    std::filesystem::path temporary =
        folder / ("qzgfx-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".part");
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      descriptor_ = descriptor;
      path_ = path;
      temporary_ = std::move(temporary);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

void ReplacingFile::write(std::span<const std::uint8_t> bytes) {
  if (descriptor_ < 0 || failed_) {
    failed_ = true;
    return;
  }
  // Buffered bytes go out before the new ones to keep their order. A piece at least as large as
  // the buffer is then written directly, a smaller one starts the buffer afresh.
  if (buffered_ + bytes.size() > kBufferSize) {
    failed_ = !writeAll(descriptor_, {buffer_.data(), buffered_});
    buffered_ = 0;
    if (bytes.size() >= kBufferSize) {
      failed_ = failed_ || !writeAll(descriptor_, bytes);
      return;
    }
  }
  std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(buffered_));
  buffered_ += bytes.size();
}

bool ReplacingFile::commit() {
  if (descriptor_ < 0) return false;
  bool done = !failed_ && writeAll(descriptor_, {buffer_.data(), buffered_});
  buffered_ = 0;
  // close stands first so that it runs even after a failed write, and its own error also stops the
  // rename.
  done = ::close(descriptor_) == 0 && done;
  descriptor_ = -1;
  done = done && putInPlace();
  // After the rename the temporary name is gone, so it is cleared before abandon would unlink it;
  // after a failure it stays set and abandon removes the file.
  if (done) temporary_.clear();
  abandon();
  return done;
}

bool ReplacingFile::putInPlace() {
  // A rename that never replaces needs no second look at a name that was
  // free; a name taken since, or a file system or C library without such
  // renames (the browser's), gets it.
#ifdef RENAME_NOREPLACE
  if (nameWasFree_ && ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0)
    return true;
#endif
  // The name is looked at again because it may have changed since create.
  const FinalName finalName = lookAt(path_);
  if (finalName == FinalName::Refused || ::rename(temporary_.c_str(), path_.c_str()) != 0) return false;
  replacedAFile_ = finalName == FinalName::Replaceable;
  return true;
}

// Resets both members, so the destructor, create and commit may call it repeatedly.
void ReplacingFile::abandon() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  ReplacingFile file;
  if (!file.create(path)) return false;
  // Returns nothing because a failure is kept in failed_ and makes commit return false.
  file.write(bytes);
  return file.commit();
}

bool overwriteOwnFile(const std::filesystem::path& path, std::initializer_list<std::span<const std::uint8_t>> parts) {
  const int descriptor = openOwnFile(path);
  if (descriptor < 0) return false;
  bool written = true;
  // After a failure the remaining parts are skipped, but the descriptor is still closed below.
  for (const auto part : parts) written = written && writeAll(descriptor, part);
  return ::close(descriptor) == 0 && written;
}

bool isReadableFile(const std::filesystem::path& path) {
  // O_NONBLOCK lets a pipe without a writer open at once, to be turned down by its type.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return false;
  struct stat status {};
  const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  ::close(descriptor);
  return regular;
}

// unlink never removes a folder.
void removeOwnFile(const std::filesystem::path& path) { ::unlink(path.c_str()); }

}  // namespace qzgfx

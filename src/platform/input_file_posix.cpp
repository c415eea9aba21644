/*
 * The POSIX calls beneath InputFile. Both ways of opening first close what the reader held and end
 * in take, which starts it afresh on the new descriptor. The buffered reads then come back here
 * through fill, which names its own offset and so leaves the descriptor's file position unused.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/input_file.h"

namespace qzgfx {

bool InputFile::open(const std::filesystem::path& path) {
  close();
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return false;
  }
  take(descriptor, status.st_size);
  return true;
}

bool InputFile::openSameFile(const InputFile& other) {
  close();
  if (other.descriptor_ < 0) return false;
  // Reads name their offsets (pread), so the two readers never move each other.
  const int descriptor = ::fcntl(other.descriptor_, F_DUPFD_CLOEXEC, 0);
  if (descriptor < 0) return false;
  take(descriptor, other.length_);
  return true;
}

void InputFile::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  // Marks the reader closed, so that the destructor does not close a number the system may since
  // have given to another file.
  descriptor_ = -1;
  length_ = 0;
  bufferLength_ = 0;
}

bool InputFile::fill(std::int64_t from) {
  bufferOffset_ = from;
  bufferLength_ = 0;
  while (bufferLength_ < kBufferBytes) {
    const ssize_t got = ::pread(descriptor_, buffer_.data() + bufferLength_, kBufferBytes - bufferLength_,
                                bufferOffset_ + bufferLength_);
    // A signal can interrupt a read before it delivers anything; the same read is simply tried
    // again.
    if (got < 0 && errno == EINTR) continue;
    // The end of the file and an error both stop the loop, and bytes already read stay usable.
    if (got <= 0) break;
    bufferLength_ += got;
  }
  return bufferLength_ > 0;
}

bool isReadableFile(const std::filesystem::path& path) {
  // O_NONBLOCK keeps the open from waiting for a writer where the name is a pipe.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return false;
  struct stat status {};
  const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  ::close(descriptor);
  return regular;
}

}  // namespace qzgfx

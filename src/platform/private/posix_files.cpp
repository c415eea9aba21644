/*
 * Writes whole buffers to a descriptor and tells whether two stat results mean one file.
 */
#include "platform/private/posix_files.h"

#include <unistd.h>

#include <cerrno>

namespace qzgfx {

bool writeAll(int descriptor, std::span<const std::uint8_t> bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t put = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    // A signal that arrives before any byte is written is no failure; the same remainder is tried
    // again.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    written += static_cast<std::size_t>(put);
  }
  return true;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace qzgfx

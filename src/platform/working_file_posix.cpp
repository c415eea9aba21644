#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/private/posix_files.h"
#include "platform/working_file.h"

namespace qzgfx {
namespace {

// Another program may take the working file away between its open and its
// lock; each try waits for that program to let go.
constexpr int kWorkingFileTries = 100;

// The errors of a file system that keeps no locks at all.
bool noLocksHere(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL; }

}  // namespace

bool WorkingFile::open(const std::filesystem::path& path, bool create) {
  close();
  for (int attempt = 0; attempt < kWorkingFileTries; ++attempt) {
    struct stat named {};
    const bool exists = ::lstat(path.c_str(), &named) == 0;
    if (exists && !S_ISREG(named.st_mode)) return false;
    if (!exists && (errno != ENOENT || !create)) return false;
    if (exists && named.st_nlink > 1 && ::unlink(path.c_str()) != 0) return false;
    const int descriptor =
        ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (descriptor < 0) return false;
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      ::close(descriptor);
      return false;
    }
    int locked = -1;
    do {
      locked = ::flock(descriptor, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    // A file system that keeps no locks still gives the file, as before
    // there were locks: only two programs in one folder on it go without turns.
    if (locked != 0 && !noLocksHere(errno)) {
      ::close(descriptor);
      return false;
    }
    // The file is ours if the name still leads to it, alone, once it is locked.
    if (::lstat(path.c_str(), &named) == 0 && sameFile(named, opened) && named.st_nlink == 1) {
      descriptor_ = descriptor;
      path_ = path;
      return true;
    }
    ::close(descriptor);
  }
  return false;
}

bool WorkingFile::overwrite(std::initializer_list<std::span<const std::uint8_t>> parts) const {
  if (descriptor_ < 0 || ::ftruncate(descriptor_, 0) != 0 || ::lseek(descriptor_, 0, SEEK_SET) != 0) return false;
  bool written = true;
  for (const auto part : parts) written = written && writeAll(descriptor_, part);
  return written;
}

void WorkingFile::remove() {
  struct stat named {};
  struct stat opened {};
  if (descriptor_ >= 0 && ::fstat(descriptor_, &opened) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
      sameFile(named, opened))
    ::unlink(path_.c_str());
  close();
}

void WorkingFile::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

}  // namespace qzgfx

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

#include <cerrno>
#include <string>
#include <vector>

#include "platform/input_file.h"
#include "platform/private/posix_files.h"

namespace qzgfx {
namespace {

// Opened without waiting: a pipe with no writer, or a device, would
// otherwise hold the open until something comes.
constexpr int kReadingFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// The file at a path below a folder, opened with no link on the way, and
// no step above the folder.
int openWithoutLinks(int folder, const std::filesystem::path& path) {
  std::vector<std::string> steps;
  for (const auto& step : path) {
    if (step == "..") return -1;
    if (step != "." && !step.empty()) steps.push_back(step.string());
  }
  if (steps.empty()) return -1;
  int at = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  for (std::size_t step = 0; step < steps.size() && at >= 0; ++step) {
    const bool last = step + 1 == steps.size();
    const int next =
        ::openat(at, steps[step].c_str(), (last ? kReadingFlags : O_RDONLY | O_DIRECTORY | O_CLOEXEC) | O_NOFOLLOW);
    ::close(at);
    at = next;
  }
  return at;
}

// The file at a path below a folder, reached through no link that leads
// out of it: by the system's own resolving where it has it.
int openBeneath(int folder, const std::filesystem::path& path) {
#if defined(SYS_openat2) && defined(RESOLVE_BENEATH) && !defined(__EMSCRIPTEN__)
  open_how how{};
  how.flags = static_cast<std::uint64_t>(kReadingFlags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long descriptor = ::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
  if (descriptor >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(descriptor);
#endif
  return openWithoutLinks(folder, path);
}

}  // namespace

bool InputFile::open(const std::filesystem::path& path) { return adopt(::open(path.c_str(), kReadingFlags)); }

bool InputFile::adopt(int descriptor) {
  close();
  if (descriptor < 0) return false;
  struct stat status {};
  const int flags = ::fcntl(descriptor, F_GETFL);
  // A regular file never keeps a read waiting: the flag was for the open alone.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
      ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(descriptor);
    return false;
  }
  take(descriptor, status.st_size);
  identity_ = identityOf(status);
  return true;
}

bool InputFile::openSameFile(const InputFile& other) {
  close();
  if (other.descriptor_ < 0) return false;
  // Reads name their offsets (pread), so the two readers never move each other.
  const int descriptor = ::fcntl(other.descriptor_, F_DUPFD_CLOEXEC, 0);
  if (descriptor < 0) return false;
  take(descriptor, other.length_);
  identity_ = other.identity_;
  return true;
}

void InputFile::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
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
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bufferLength_ += got;
  }
  return bufferLength_ > 0;
}

InputFolder::~InputFolder() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

bool InputFolder::open(const std::filesystem::path& path) {
  if (descriptor_ >= 0) ::close(descriptor_);
  path_ = path;
  descriptor_ = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return descriptor_ >= 0;
}

bool InputFolder::openFile(InputFile& file, const std::filesystem::path& path, Reach reach) const {
  if (descriptor_ < 0) return false;
  if (reach == Reach::Anywhere) return file.adopt(::openat(descriptor_, path.c_str(), kReadingFlags));
  if (!staysInside(path)) return false;
  return file.adopt(openBeneath(descriptor_, path));
}

bool isReadableFile(const std::filesystem::path& path) {
  const int descriptor = ::open(path.c_str(), kReadingFlags);
  if (descriptor < 0) return false;
  struct stat status {};
  const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  ::close(descriptor);
  return regular;
}

}  // namespace qzgfx

/*
 * Makes pipes, sockets and devices at names and gathers what is written to the first two or to
 * standard output. Where a descriptor could not be had it stays at -1, and the reading methods
 * then return no bytes. appendAll does the reading for all three, while kindAt confirms that a
 * pipe or device node really came about. Standard output stays redirected until finish or the
 * destructor, whichever comes first.
 */
#include "support/streams_at_names.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qzgfx::fixtures {
namespace {

constexpr int kPipeBytes = 1 << 20;

// Reads until the end or an error and keeps what came before. The non-blocking pipe also stops it
// when empty with a writer still open; on an accepted socket it waits until the other side closes.
void appendAll(int descriptor, std::vector<std::uint8_t>& bytes) {
  std::uint8_t chunk[4096];
  for (;;) {
    const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
    if (got <= 0) return;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
}

}  // namespace

PipeAtName::PipeAtName(const std::filesystem::path& path) {
  if (::mkfifo(path.c_str(), 0600) != 0 || kindAt(path) != NameKind::Pipe) return;
  // Without O_NONBLOCK this open would wait for a writer, and a later read would wait while one
  // holds the pipe open.
  reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (reader_ >= 0) ::fcntl(reader_, F_SETPIPE_SZ, kPipeBytes);
}

PipeAtName::~PipeAtName() {
  if (reader_ >= 0) ::close(reader_);
}

std::vector<std::uint8_t> PipeAtName::received() const {
  std::vector<std::uint8_t> bytes;
  if (reader_ >= 0) appendAll(reader_, bytes);
  return bytes;
}

SocketAtName::SocketAtName(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An equal length is refused too, as the last byte is kept for the terminating zero.
  if (path.native().size() >= sizeof address.sun_path) return;
  std::copy(path.native().begin(), path.native().end(), address.sun_path);
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ >= 0 && (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                         ::listen(listener_, 4) != 0)) {
    ::close(listener_);
    listener_ = -1;
  }
}

SocketAtName::~SocketAtName() {
  if (listener_ >= 0) ::close(listener_);
}

std::vector<std::uint8_t> SocketAtName::received() {
  std::vector<std::uint8_t> bytes;
  pollfd waiting{listener_, POLLIN, 0};
  // A timeout of 0 only asks whether a connection is waiting, so with none the call returns at
  // once instead of blocking in accept4.
  if (listener_ < 0 || ::poll(&waiting, 1, 0) != 1) return bytes;
  const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (connection < 0) return bytes;
  appendAll(connection, bytes);
  ::close(connection);
  return bytes;
}

bool makeDevice(const std::filesystem::path& path, DeviceKind kind) {
#if defined(__EMSCRIPTEN__)
  // The browser's file system makes device nodes that lead nowhere.
  return false;
#endif
  constexpr unsigned kMemoryDevices = 1;
  constexpr unsigned kNullDevice = 3;
  constexpr unsigned kFullDevice = 7;
  const unsigned device = kind == DeviceKind::Null ? kNullDevice : kFullDevice;
  return ::geteuid() == 0 && ::mknod(path.c_str(), S_IFCHR | 0600, makedev(kMemoryDevices, device)) == 0 &&
         kindAt(path) == NameKind::Device;
}

CapturedStandardOutput::CapturedStandardOutput() {
  // Text still buffered belongs to the old output and would otherwise land in the capture.
  std::fflush(stdout);
  char name[] = "/tmp/qzgfx-stdout-XXXXXX";
  capture_ = ::mkstemp(name);
  if (capture_ < 0) return;
  ::unlink(name);
  saved_ = ::dup(STDOUT_FILENO);
  ::dup2(capture_, STDOUT_FILENO);
  // Where standard output cannot be sent elsewhere, a byte written there does not arrive.
  capturing_ = ::write(STDOUT_FILENO, "-", 1) == 1 && ::lseek(capture_, 0, SEEK_END) == 1 &&
               ::ftruncate(capture_, 0) == 0 && ::lseek(capture_, 0, SEEK_SET) == 0;
}

CapturedStandardOutput::~CapturedStandardOutput() { finish(); }

std::vector<std::uint8_t> CapturedStandardOutput::finish() {
  std::vector<std::uint8_t> bytes;
  // A finished capture has saved_ at -1, so a second call, such as the destructor's, closes
  // nothing twice.
  if (saved_ < 0) return bytes;
  std::fflush(stdout);
  ::dup2(saved_, STDOUT_FILENO);
  ::close(saved_);
  saved_ = -1;
  ::lseek(capture_, 0, SEEK_SET);
  // Writing through standard output moved the offset that capture_ shares with it, hence the
  // rewind before this read.
  appendAll(capture_, bytes);
  ::close(capture_);
  capture_ = -1;
  return bytes;
}

NameKind kindAt(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return NameKind::Nothing;
  if (S_ISREG(status.st_mode)) return NameKind::RegularFile;
  if (S_ISLNK(status.st_mode)) return NameKind::Link;
  if (S_ISDIR(status.st_mode)) return NameKind::Folder;
  if (S_ISFIFO(status.st_mode)) return NameKind::Pipe;
  if (S_ISSOCK(status.st_mode)) return NameKind::Socket;
  return NameKind::Device;
}

}  // namespace qzgfx::fixtures

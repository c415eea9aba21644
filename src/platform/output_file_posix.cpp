
#include <fcntl.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <string>

#include "platform/output_file.h"
#include "platform/private/posix_files.h"
#include "platform/private/write_all.h"

namespace qzgfx {
namespace {

// The final name stays free until the rename, and a name of its own keeps
// the temporary file from ever meeting a file of the user's.
constexpr unsigned kTemporaryNameTries = 100;
// Outputs being written at once, on several threads, start their tries at
// different names rather than all trying the same ones in turn.
std::atomic<unsigned> temporaryFilesOpen{0};

// As many links as the system itself follows in one name.
constexpr int kMostLinks = 40;

// What stands at a name that an output is to be written to.
enum class FinalName { Free = 0, RegularFile = 1, Stream = 2, Link = 3, Refused = 4 };

FinalName kindOf(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return FinalName::RegularFile;
  if (S_ISLNK(status.st_mode)) return FinalName::Link;
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))
    return FinalName::Stream;
  return FinalName::Refused;
}

// A regular file is replaced only where the user may write it.
FinalName lookAt(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT ? FinalName::Free : FinalName::Refused;
  const FinalName kind = kindOf(status);
  if (kind == FinalName::RegularFile && ::access(path.c_str(), W_OK) != 0) return FinalName::Refused;
  return kind;
}

// The name a link leads to at last, following further links; nothing for a
// loop of links.
std::optional<std::filesystem::path> followLinks(std::filesystem::path path) {
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string target(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)) + 256, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) == target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    // A link's relative target counts from the link's own folder.
    path = std::filesystem::path(target).is_absolute() ? std::filesystem::path(target) : path.parent_path() / target;
  }
  return std::nullopt;
}

int connectToSocket(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& name = path.native();
  if (name.size() >= sizeof address.sun_path) return -1;
  std::copy(name.begin(), name.end(), address.sun_path);
  const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return -1;
  if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

// Whether a file opened without a name can be given one: through the
// system's list of the program's open files. The browser's build has no
// such list of its own (under node, /proc is the host's, whose numbers are
// not the program's files).
bool unnamedFilesCanBeNamed() {
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
  static const bool openFilesListed = ::access("/proc/self/fd", F_OK) == 0;
  return openFilesListed;
#else
  return false;
#endif
}

}  // namespace

OutputFile::~OutputFile() { abandon(); }

bool OutputFile::create(const std::filesystem::path& path, StreamTarget streams) {
  abandon();
  failed_ = false;
  stream_ = false;
  buffered_ = 0;
  madeFile_.reset();
  const bool streamsWritten = streams == StreamTarget::Written;
  if (streamsWritten && path == kStandardOutputName) return createStream(path, true);
  if (path.filename().empty()) return false;
  FinalName finalName = lookAt(path);
  std::filesystem::path finalPath = path;
  if (finalName == FinalName::Link) {
    // What the link leads to decides, as if the link were not there; a
    // stream is opened through the link, which also reaches the system's
    // own links to pipes and terminals that name no file.
    struct stat led {};
    const bool leadsSomewhere = ::stat(path.c_str(), &led) == 0;
    if (!leadsSomewhere && errno != ENOENT) return false;
    if (leadsSomewhere && kindOf(led) == FinalName::Stream) return streamsWritten && createStream(path, false);
    if (leadsSomewhere && kindOf(led) != FinalName::RegularFile) return false;
    const auto followed = followLinks(path);
    if (!followed) return false;
    finalPath = *followed;
    finalName = lookAt(finalPath);
    // The name found at the link's end must be the file the link leads to,
    // or be free where the link leads nowhere.
    struct stat named {};
    const bool same = leadsSomewhere ? finalName == FinalName::RegularFile && ::lstat(finalPath.c_str(), &named) == 0 &&
                                           sameFile(named, led)
                                     : finalName == FinalName::Free;
    if (!same) return false;
  }
  switch (finalName) {
    case FinalName::Free:
    case FinalName::RegularFile:
      return createReplacement(finalPath, finalName == FinalName::Free);
    case FinalName::Stream:
      return streamsWritten && createStream(finalPath, false);
    case FinalName::Link:
    case FinalName::Refused:
      break;
  }
  return false;
}

bool OutputFile::createStream(const std::filesystem::path& path, bool standardOutput) {
  int descriptor = -1;
  if (standardOutput) {
    descriptor = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  } else {
    descriptor = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0 && errno == ENXIO) descriptor = connectToSocket(path);
    struct stat status {};
    // A file or folder that took the name meanwhile is not written into.
    if (descriptor >= 0 && (::fstat(descriptor, &status) != 0 || kindOf(status) != FinalName::Stream)) {
      ::close(descriptor);
      descriptor = -1;
    }
  }
  if (descriptor < 0) return false;
  descriptor_ = descriptor;
  stream_ = true;
  path_ = path;
  return true;
}

bool OutputFile::createReplacement(const std::filesystem::path& finalPath, bool nameWasFree) {
  nameWasFree_ = nameWasFree;
  path_ = finalPath;
  const std::filesystem::path folder = finalPath.parent_path();
  // A file with no name until it is complete costs the folder one change
  // instead of two (a temporary name made, then renamed), which outputs
  // written into one folder at once wait on; and nothing is left of it
  // whatever stops the program.
  if (nameWasFree && unnamedFilesCanBeNamed()) {
    descriptor_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    unnamed_ = descriptor_ >= 0;
    if (unnamed_) return true;
  }
  return nameTemporary([this](const std::filesystem::path& temporary) {
    descriptor_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return descriptor_ >= 0;
  });
}

bool OutputFile::nameTemporary(const std::function<bool(const std::filesystem::path&)>& makeAt) {
  const std::filesystem::path folder = path_.parent_path();
  const unsigned firstTry = temporaryFilesOpen.fetch_add(1);
  holdsTemporaryCount_ = true;
  for (unsigned attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    std::filesystem::path temporary =
        folder / ("qzgfx-" + std::to_string(::getpid()) + "-" + std::to_string(firstTry + attempt) + ".part");
    if (makeAt(temporary)) {
      temporary_ = std::move(temporary);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool OutputFile::nameUnnamed() {
  const std::string opened = "/proc/self/fd/" + std::to_string(descriptor_);
  const auto linkTo = [&opened](const std::filesystem::path& name) {
    return ::linkat(AT_FDCWD, opened.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  };
  if (linkTo(path_)) {
    madeFile_ = path_;
    return true;
  }
  // A name taken since it was looked at gets a temporary name, and then the
  // look and the rename of any other file.
  return errno == EEXIST && nameTemporary(linkTo);
}

bool OutputFile::commit() {
  if (descriptor_ < 0) return false;
  bool done = !failed_ && writeAll(descriptor_, {buffer_.data(), buffered_});
  buffered_ = 0;
  // An unnamed file is named while it is open.
  if (done && unnamed_) done = nameUnnamed();
  done = ::close(descriptor_) == 0 && done;
  descriptor_ = -1;
  if (madeFile_) {
    // Named in place before a close that failed: the name was free, and is again.
    if (!done) {
      ::unlink(madeFile_->c_str());
      madeFile_.reset();
    }
    abandon();
    return done;
  }
  done = done && (stream_ || putInPlace());
  if (done) temporary_.clear();
  abandon();
  return done;
}

bool OutputFile::putInPlace() {
  // A rename that never replaces needs no second look at a name that was
  // free; a name taken since, or a file system or C library without such
  // renames (the browser's), gets it.
#ifdef RENAME_NOREPLACE
  if (nameWasFree_ && ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0) {
    madeFile_ = path_;
    return true;
  }
#endif
  const FinalName finalName = lookAt(path_);
  if ((finalName != FinalName::Free && finalName != FinalName::RegularFile) ||
      ::rename(temporary_.c_str(), path_.c_str()) != 0)
    return false;
  if (finalName == FinalName::Free) madeFile_ = path_;
  return true;
}

void OutputFile::abandon() {
  if (holdsTemporaryCount_) temporaryFilesOpen.fetch_sub(1);
  holdsTemporaryCount_ = false;
  unnamed_ = false;
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace qzgfx

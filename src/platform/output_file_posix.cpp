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
#include <utility>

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
FinalName lookAt(int folder, const std::string& name) {
  struct stat status {};
  if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? FinalName::Free : FinalName::Refused;
  const FinalName kind = kindOf(status);
  if (kind == FinalName::RegularFile && ::faccessat(folder, name.c_str(), W_OK, 0) != 0) return FinalName::Refused;
  return kind;
}

// A name in a folder.
struct NameIn {
  std::shared_ptr<const OutputFolder> folder;
  std::string name;
};

// The folder and the name a link leads to at last, following further
// links; nothing for a loop of links or a folder that is not there.
std::optional<NameIn> followLinks(NameIn at) {
  for (int hop = 0; hop < kMostLinks; ++hop) {
    if (at.folder->standing(at.name) != OutputFolder::Standing::Link) return at;
    const auto target = at.folder->linkTarget(at.name);
    if (!target || !target->has_filename()) return std::nullopt;
    // A link's relative target counts from the link's own folder.
    if (target->has_parent_path()) {
      at.folder = at.folder->folderAt(target->parent_path());
      if (!at.folder) return std::nullopt;
    }
    at.name = target->filename().string();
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
  placed_.reset();
  if (streams == StreamTarget::Written && path == kStandardOutputName) return createStandardOutput();
  if (path.filename().empty()) return false;
  const auto folder = OutputFolder::open(path.parent_path(), false);
  return folder && create(folder, path.filename().string(), streams);
}

bool OutputFile::create(const std::shared_ptr<const OutputFolder>& folder, const std::string& name,
                        StreamTarget streams) {
  abandon();
  failed_ = false;
  stream_ = false;
  buffered_ = 0;
  placed_.reset();
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  const bool streamsWritten = streams == StreamTarget::Written;
  FinalName finalName = lookAt(folder->descriptor_, name);
  NameIn end{folder, name};
  if (finalName == FinalName::Link) {
    // What the link leads to decides, as if the link were not there; a
    // stream is opened through the link, which also reaches the system's
    // own links to pipes and terminals that name no file.
    struct stat led {};
    const bool leadsSomewhere = ::fstatat(folder->descriptor_, name.c_str(), &led, 0) == 0;
    if (!leadsSomewhere && errno != ENOENT) return false;
    if (leadsSomewhere && kindOf(led) == FinalName::Stream) return streamsWritten && createStream(folder, name);
    if (leadsSomewhere && kindOf(led) != FinalName::RegularFile) return false;
    const auto followed = followLinks(end);
    if (!followed) return false;
    end = *followed;
    finalName = lookAt(end.folder->descriptor_, end.name);
    // The name found at the link's end must be the file the link leads to,
    // or be free where the link leads nowhere.
    struct stat named {};
    const bool same =
        leadsSomewhere ? finalName == FinalName::RegularFile &&
                             ::fstatat(end.folder->descriptor_, end.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                             sameFile(named, led)
                       : finalName == FinalName::Free;
    if (!same) return false;
  }
  switch (finalName) {
    case FinalName::Free:
    case FinalName::RegularFile:
      folder_ = end.folder;
      name_ = end.name;
      return createReplacement(finalName == FinalName::Free);
    case FinalName::Stream:
      return streamsWritten && createStream(end.folder, end.name);
    case FinalName::Link:
    case FinalName::Refused:
      break;
  }
  return false;
}

std::optional<PlacedFile> OutputFile::makeWhereFree(const std::shared_ptr<const OutputFolder>& folder,
                                                    const std::string& name, std::span<const std::uint8_t> bytes) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    errno = ENOSYS;
    return std::nullopt;
  }
#ifdef __EMSCRIPTEN__
  // The browser's files are the page's own memory: no other program sees a
  // file while it is written, and none outlives the page, so a file made
  // under its name where nothing stands is as safe as one linked there.
  bool named = true;
  const int descriptor =
      ::openat(folder->descriptor_, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
#else
  bool named = false;
  if (!unnamedFilesCanBeNamed()) {
    errno = ENOSYS;
    return std::nullopt;
  }
  const int descriptor = ::openat(folder->descriptor_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#endif
  if (descriptor < 0) return std::nullopt;
  struct stat status {};
  bool made = writeAll(descriptor, bytes) && ::fstat(descriptor, &status) == 0;
  if (made && !named) {
    const std::string opened = "/proc/self/fd/" + std::to_string(descriptor);
    named = made = ::linkat(AT_FDCWD, opened.c_str(), folder->descriptor_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  }
  const int failure = errno;
  const bool closed = ::close(descriptor) == 0;
  // Named, but not whole or not closed: the name is free again.
  if (named && !(made && closed)) folder->removeFile(name, identityOf(status));
  if (!made || !closed) {
    errno = made ? EIO : failure;
    return std::nullopt;
  }
  return PlacedFile{folder, name, identityOf(status), false, nullptr, {}, {}};
}

bool OutputFile::createStandardOutput() {
  descriptor_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  stream_ = descriptor_ >= 0;
  return stream_;
}

bool OutputFile::createStream(const std::shared_ptr<const OutputFolder>& folder, const std::string& name) {
  int descriptor = ::openat(folder->descriptor_, name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0 && errno == ENXIO) descriptor = connectToSocket(folder->pathOf(name));
  struct stat status {};
  // A file or folder that took the name meanwhile is not written into.
  if (descriptor >= 0 && (::fstat(descriptor, &status) != 0 || kindOf(status) != FinalName::Stream)) {
    ::close(descriptor);
    descriptor = -1;
  }
  if (descriptor < 0) return false;
  descriptor_ = descriptor;
  stream_ = true;
  return true;
}

bool OutputFile::createReplacement(bool nameWasFree) {
  nameWasFree_ = nameWasFree;
  // A file with no name until it is complete costs the folder one change
  // where the name is free instead of two (a temporary name made, then
  // renamed), which outputs written into one folder at once wait on; and
  // nothing is left of it whatever stops the program while it is written.
  if (unnamedFilesCanBeNamed()) {
    descriptor_ = ::openat(folder_->descriptor_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    unnamed_ = descriptor_ >= 0;
    if (unnamed_) return true;
  }
  return nameTemporary([this](const std::string& temporary) {
    descriptor_ = ::openat(folder_->descriptor_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return descriptor_ >= 0;
  });
}

bool OutputFile::nameTemporary(const std::function<bool(const std::string&)>& makeAt) {
  const unsigned firstTry = temporaryFilesOpen.fetch_add(1);
  holdsTemporaryCount_ = true;
  for (unsigned attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    std::string temporary = "qzgfx-" + std::to_string(::getpid()) + "-" + std::to_string(firstTry + attempt) + ".part";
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
  const auto linkTo = [this, &opened](const std::string& name) {
    return ::linkat(AT_FDCWD, opened.c_str(), folder_->descriptor_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  };
  if (nameWasFree_ && linkTo(name_)) {
    placed_ = PlacedFile{folder_, name_, {}, false, nullptr, {}, {}};
    return true;
  }
  if (nameWasFree_ && errno != EEXIST) return false;
  // A file that is kept is moved aside first and the new one takes its name
  // at once, so that no temporary name is ever left where the run is killed.
  if (keepIn_ && lookAt(folder_->descriptor_, name_) == FinalName::RegularFile) {
    PlacedFile placed{folder_, name_, {}, true, nullptr, {}, {}};
    if (!keepReplaced(placed)) return false;
    if (linkTo(name_)) {
      placed_ = std::move(placed);
      return true;
    }
    placed.keptFolder->moveBack(placed.keptName, *folder_, name_, std::nullopt);
    return false;
  }
  // A file to be replaced, or a name taken since it was looked at, gets a
  // temporary name, and then the look and the rename.
  return nameTemporary(linkTo);
}

bool OutputFile::commit() {
  if (descriptor_ < 0) return false;
  bool done = !failed_ && writeAll(descriptor_, {buffer_.data(), buffered_});
  buffered_ = 0;
  FileIdentity identity;
  struct stat status {};
  if (done && !stream_) done = ::fstat(descriptor_, &status) == 0;
  if (done && !stream_) identity = identityOf(status);
  // An unnamed file is named while it is open.
  if (done && unnamed_) done = nameUnnamed();
  done = ::close(descriptor_) == 0 && done;
  descriptor_ = -1;
  if (placed_) {
    placed_->identity = identity;
    // Named in place before a close that failed: the name is free again,
    // or the file it replaced is back.
    if (!done) {
      placed_->folder->removeFile(placed_->name, identity);
      if (placed_->keptFolder)
        placed_->keptFolder->moveBack(placed_->keptName, *placed_->folder, placed_->name, std::nullopt);
      placed_.reset();
    }
    abandon();
    return done;
  }
  done = done && (stream_ || putInPlace());
  if (done && placed_) placed_->identity = identity;
  if (done) temporary_.clear();
  abandon();
  return done;
}

bool OutputFile::putInPlace() {
  const int folder = folder_->descriptor_;
  // A rename that never replaces needs no second look at a name that was
  // free; a name taken since, or a file system or C library without such
  // renames (the browser's), gets it.
#ifdef RENAME_NOREPLACE
  if (nameWasFree_ && ::renameat2(folder, temporary_.c_str(), folder, name_.c_str(), RENAME_NOREPLACE) == 0) {
    placed_ = PlacedFile{folder_, name_, {}, false, nullptr, {}, {}};
    return true;
  }
#endif
  const FinalName finalName = lookAt(folder, name_);
  if (finalName != FinalName::Free && finalName != FinalName::RegularFile) return false;
  PlacedFile placed{folder_, name_, {}, finalName == FinalName::RegularFile, nullptr, {}, {}};
  if (placed.replaced && keepIn_ && !keepReplaced(placed)) return false;
  if (::renameat(folder, temporary_.c_str(), folder, name_.c_str()) != 0) {
    if (placed.keptFolder) placed.keptFolder->moveBack(placed.keptName, *folder_, name_, std::nullopt);
    return false;
  }
  placed_ = std::move(placed);
  return true;
}

void OutputFile::abandon() {
  if (holdsTemporaryCount_) temporaryFilesOpen.fetch_sub(1);
  holdsTemporaryCount_ = false;
  unnamed_ = false;
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty() && folder_) ::unlinkat(folder_->descriptor_, temporary_.c_str(), 0);
  temporary_.clear();
}

}  // namespace qzgfx

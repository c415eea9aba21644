/*
 * Keeps output folders open as descriptors and makes, looks up, renames and removes names relative
 * to them with the system's "at" calls. A folder is reached by path in open, or from one already
 * held in folderIn and folderAt; the first two pass a missing folder to made. A folder made here
 * holds its parent, so the chain of parents stays open for removeIfMade to climb. The stored path
 * only builds further paths and plays no part in these lookups.
 */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/utf8_paths.h"
#include "platform/output_folder.h"
#include "platform/private/posix_files.h"

namespace qzgfx {
namespace {

// With O_DIRECTORY a file at the name fails with ENOTDIR, not ENOENT, so open and folderIn give up
// instead of trying to make a folder there.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The path without a separator at its end, "." for none.
std::filesystem::path folderPath(const std::filesystem::path& path) {
  // "out/x/../" becomes "out/" and then "out", so that filename() gives a name to make. The root
  // has no relative part, which ends the loop.
  std::filesystem::path normal = path.lexically_normal();
  while (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal.empty() ? std::filesystem::path(".") : normal;
}

}  // namespace

OutputFolder::OutputFolder(int descriptor, std::filesystem::path path)
    : descriptor_(descriptor), path_(std::move(path)) {}

OutputFolder::~OutputFolder() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::shared_ptr<const OutputFolder> OutputFolder::open(const std::filesystem::path& path, bool make) {
  const std::filesystem::path folder = folderPath(path);
  const int descriptor = ::open(folder.c_str(), kFolderFlags);
  if (descriptor >= 0) return std::shared_ptr<const OutputFolder>(new OutputFolder(descriptor, path));
  // Only a missing folder is made; one that may not be opened is a failure.
  if (errno != ENOENT || !make || !folder.has_filename() || folder.filename() == "..") return nullptr;
  // For "a/b/c" where only "a" exists, the calls go up until "a" opens, then "b" and "c" are made
  // on the way back. A plain "out" has an empty parent, which folderPath turns into ".".
  const auto parent = open(folder.parent_path(), true);
  if (!parent) return nullptr;
  return made(parent, folder.filename().string(), path);
}

std::shared_ptr<const OutputFolder> OutputFolder::made(std::shared_ptr<const OutputFolder> parent,
                                                       const std::string& name, std::filesystem::path path) {
  const bool madeHere = ::mkdirat(parent->descriptor_, name.c_str(), 0777) == 0;
  // A folder that someone else made first is used as well, but gets no parent_, so removeIfMade
  // leaves it alone.
  if (!madeHere && errno != EEXIST) return nullptr;
  // A folder just made is opened without following a link that took its name meanwhile.
  const int descriptor = ::openat(parent->descriptor_, name.c_str(), kFolderFlags | (madeHere ? O_NOFOLLOW : 0));
  if (descriptor < 0) return nullptr;
  std::shared_ptr<OutputFolder> folder(new OutputFolder(descriptor, std::move(path)));
  struct stat status {};
  if (madeHere && ::fstat(descriptor, &status) == 0) {
    folder->parent_ = std::move(parent);
    folder->name_ = name;
    folder->identity_ = identityOf(status);
  }
  return folder;
}

std::shared_ptr<const OutputFolder> OutputFolder::folderIn(const std::string& name, bool make) const {
  const int descriptor = ::openat(descriptor_, name.c_str(), kFolderFlags);
  if (descriptor >= 0) return std::shared_ptr<const OutputFolder>(new OutputFolder(descriptor, pathOf(name)));
  if (errno != ENOENT || !make) return nullptr;
  // shared_from_this needs an owning shared_ptr, which holds because the constructor is private
  // and open, made, folderIn and folderAt wrap each new folder at once.
  return made(shared_from_this(), name, pathOf(name));
}

std::shared_ptr<const OutputFolder> OutputFolder::folderAt(const std::filesystem::path& path) const {
  const std::filesystem::path folder = folderPath(path);
  // For an absolute path openat ignores the descriptor.
  const int descriptor = ::openat(descriptor_, folder.c_str(), kFolderFlags);
  if (descriptor < 0) return nullptr;
  return std::shared_ptr<const OutputFolder>(
      new OutputFolder(descriptor, path.is_absolute() || path_.empty() ? path : path_ / path));
}

std::filesystem::path OutputFolder::pathOf(const std::string& name) const {
  return path_.empty() ? pathFromUtf8(name) : path_ / pathFromUtf8(name);
}

OutputFolder::Standing OutputFolder::standing(const std::string& name) const {
  struct stat status {};
  // A name that cannot be examined counts as Other, so moveFile and moveBack don't take it for a
  // free one.
  if (::fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? Standing::Nothing : Standing::Other;
  if (S_ISREG(status.st_mode)) return Standing::RegularFile;
  if (S_ISDIR(status.st_mode)) return Standing::Folder;
  if (S_ISLNK(status.st_mode)) return Standing::Link;
  return Standing::Other;
}

std::optional<std::filesystem::path> OutputFolder::linkTarget(const std::string& name) const {
  struct stat status {};
  if (::fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode))
    return std::nullopt;
  // Some file systems report a size of 0 for links, hence the spare room. readlinkat cuts a long
  // target without an error, so a full buffer is refused: with a size of 12, a length of 268 may
  // be incomplete.
  std::string target(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)) + 256, '\0');
  const ssize_t length = ::readlinkat(descriptor_, name.c_str(), target.data(), target.size());
  if (length < 0 || static_cast<std::size_t>(length) == target.size()) return std::nullopt;
  target.resize(static_cast<std::size_t>(length));
  return std::filesystem::path(target);
}

std::optional<FileIdentity> OutputFolder::fileAt(const std::string& name) const {
  struct stat status {};
  if (::fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
    return std::nullopt;
  return identityOf(status);
}

std::vector<std::string> OutputFolder::names() const {
  std::vector<std::string> names;
  // A reading of its own, which moves no other reader of the folder along.
  const int descriptor = ::openat(descriptor_, ".", kFolderFlags);
  if (descriptor < 0) return names;
  // On success the stream owns the descriptor and closedir closes it; only a failure leaves it to
  // be closed by hand.
  DIR* folder = ::fdopendir(descriptor);
  if (folder == nullptr) {
    ::close(descriptor);
    return names;
  }
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(folder);
  return names;
}

bool OutputFolder::sameFileSystem(const OutputFolder& other) const {
  struct stat mine {};
  struct stat theirs {};
  return ::fstat(descriptor_, &mine) == 0 && ::fstat(other.descriptor_, &theirs) == 0 && mine.st_dev == theirs.st_dev;
}

bool OutputFolder::removeFile(const std::string& name, const FileIdentity& file) const {
  return fileAt(name) == file && ::unlinkat(descriptor_, name.c_str(), 0) == 0;
}

bool OutputFolder::moveFile(const std::string& name, const OutputFolder& to, const std::string& toName) const {
  if (!fileAt(name)) return false;
#ifdef RENAME_NOREPLACE
  if (::renameat2(descriptor_, name.c_str(), to.descriptor_, toName.c_str(), RENAME_NOREPLACE) == 0) return true;
  // A file system without such renames gets the look, then the plain rename.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
  if (to.standing(toName) != Standing::Nothing) {
    // Reports a taken name with the same errno as renameat2 does.
    errno = EEXIST;
    return false;
  }
  return ::renameat(descriptor_, name.c_str(), to.descriptor_, toName.c_str()) == 0;
}

bool OutputFolder::moveBack(const std::string& name, const OutputFolder& to, const std::string& toName,
                            const std::optional<FileIdentity>& over) const {
  const Standing there = to.standing(toName);
  // Without the test of over, a folder or link at the name would count as free when no file is
  // given, since fileAt would be empty too.
  const bool free = there == Standing::Nothing || (over && to.fileAt(toName) == over);
  return free && ::renameat(descriptor_, name.c_str(), to.descriptor_, toName.c_str()) == 0;
}

bool OutputFolder::removeFolder(const std::string& name) const {
  return ::unlinkat(descriptor_, name.c_str(), AT_REMOVEDIR) == 0;
}

void OutputFolder::removeIfMade() const {
  if (!parent_) return;
  struct stat status {};
  if (::fstatat(parent_->descriptor_, name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode) ||
      identityOf(status) != identity_)
    return;
  // The climb stops at the first folder that is not empty, was replaced or was not made here.
  if (::unlinkat(parent_->descriptor_, name_.c_str(), AT_REMOVEDIR) == 0) parent_->removeIfMade();
}

}  // namespace qzgfx

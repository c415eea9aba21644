/*
 * Holds folders open by handle and looks up, moves and removes the names in them by path. Each
 * OutputFolder begins with holdFolder, whose descriptor keeps its path good until it is closed. A
 * folder that made creates also keeps its parent, so that removeIfMade can later take empty
 * folders away from the innermost outwards. Moving or removing a file first asks standing or
 * fileAt what a name holds.
 */
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "common/utf8_paths.h"
#include "platform/output_folder.h"
#include "platform/private/windows_files.h"
#include "platform/private/windows_links.h"

// Windows names no file relative to an open folder: a folder is held by a
// handle that lets no one move or delete it while it is open, so that its
// path leads to it until the run lets go, and names are looked up by path.
namespace qzgfx {
namespace {

using windows::descriptorFor;
using windows::handleOf;

bool isAbsent(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// A handle on the folder that others may read and write in, but not move.
int holdFolder(const std::filesystem::path& path) {
  // An empty path stands for the current folder. CreateFileW opens a folder only with
  // FILE_FLAG_BACKUP_SEMANTICS. The list access makes the share mode count: a handle with
  // attribute access alone would not stop a rename or delete.
  const HANDLE handle =
      ::CreateFileW(path.empty() ? L"." : path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  BY_HANDLE_FILE_INFORMATION information{};
  // The same open succeeds on a plain file, so the attributes have to decide.
  if (::GetFileInformationByHandle(handle, &information) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::CloseHandle(handle);
    errno = ENOTDIR;
    return -1;
  }
  return descriptorFor(handle);
}

DWORD attributesOf(const std::filesystem::path& path) { return ::GetFileAttributesW(path.c_str()); }

void setErrnoFrom(DWORD error) {
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    errno = EEXIST;
  } else if (error == ERROR_NOT_SAME_DEVICE) {
    errno = EXDEV;
  } else if (isAbsent(error)) {
    errno = ENOENT;
  } else {
    errno = EACCES;
  }
}

}  // namespace

OutputFolder::OutputFolder(int descriptor, std::filesystem::path path)
    : descriptor_(descriptor), path_(std::move(path)) {}

OutputFolder::~OutputFolder() {
  if (descriptor_ >= 0) ::_close(descriptor_);
}

std::shared_ptr<const OutputFolder> OutputFolder::open(const std::filesystem::path& path, bool make) {
  const int descriptor = holdFolder(path);
  if (descriptor >= 0) return std::shared_ptr<const OutputFolder>(new OutputFolder(descriptor, path));
  const DWORD error = ::GetLastError();
  // Missing parents are made first: for a/b/c with only a present, c and b fail as absent, a is
  // held, then b and c are made in turn. A missing path with no last name, or ending in "..",
  // cannot be made and ends the recursion.
  if (!make || !isAbsent(error) || !path.has_filename() || path.filename() == "..") return nullptr;
  const auto parent = open(path.parent_path(), true);
  if (!parent) return nullptr;
  return made(parent, utf8Name(path.filename()), path);
}

std::shared_ptr<const OutputFolder> OutputFolder::made(std::shared_ptr<const OutputFolder> parent,
                                                       const std::string& name, std::filesystem::path path) {
  const bool madeHere = ::CreateDirectoryW(parent->pathOf(name).c_str(), nullptr) != 0;
  // A folder that appeared since the failed hold is accepted, though not as made here. A file of
  // that name gives the same error, and holdFolder then refuses it.
  if (!madeHere && ::GetLastError() != ERROR_ALREADY_EXISTS) return nullptr;
  const int descriptor = holdFolder(parent->pathOf(name));
  if (descriptor < 0) return nullptr;
  std::shared_ptr<OutputFolder> folder(new OutputFolder(descriptor, std::move(path)));
  // Only a folder made here gets a parent, the mark that removeIfMade goes by, so one that stood
  // before is left in place. The pointer also keeps the parent object alive as long as this one.
  if (madeHere) {
    folder->parent_ = std::move(parent);
    folder->name_ = name;
    folder->identity_ = windows::identityOf(handleOf(descriptor));
  }
  return folder;
}

std::shared_ptr<const OutputFolder> OutputFolder::folderIn(const std::string& name, bool make) const {
  const int descriptor = holdFolder(pathOf(name));
  if (descriptor >= 0) return std::shared_ptr<const OutputFolder>(new OutputFolder(descriptor, pathOf(name)));
  if (!make || !isAbsent(::GetLastError())) return nullptr;
  // shared_from_this needs this folder to be owned by a shared_ptr, as each one built here is.
  return made(shared_from_this(), name, pathOf(name));
}

std::shared_ptr<const OutputFolder> OutputFolder::folderAt(const std::filesystem::path& path) const {
  // With path_ empty this folder is the current one, so a relative path already counts from it.
  const std::filesystem::path at = path.is_absolute() || path_.empty() ? path : path_ / path;
  const int descriptor = holdFolder(at);
  if (descriptor < 0) return nullptr;
  return std::shared_ptr<const OutputFolder>(new OutputFolder(descriptor, at));
}

std::filesystem::path OutputFolder::pathOf(const std::string& name) const {
  return path_.empty() ? pathFromUtf8(name) : path_ / pathFromUtf8(name);
}

OutputFolder::Standing OutputFolder::standing(const std::string& name) const {
  const DWORD attributes = attributesOf(pathOf(name));
  // A name that cannot be queried, say for lack of access, is Other, so that moveBack does not
  // take it for free.
  if (attributes == INVALID_FILE_ATTRIBUTES) return isAbsent(::GetLastError()) ? Standing::Nothing : Standing::Other;
  // Tested before the folder bit, since a junction or a link to a folder carries both.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return Standing::Link;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Standing::Folder;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return Standing::Other;
  return Standing::RegularFile;
}

std::optional<std::filesystem::path> OutputFolder::linkTarget(const std::string& name) const {
  return windows::linkTarget(pathOf(name));
}

std::optional<FileIdentity> OutputFolder::fileAt(const std::string& name) const {
  if (standing(name) != Standing::RegularFile) return std::nullopt;
  // Should a link have taken the name since standing looked, the flag opens the link itself and
  // not its target.
  const HANDLE handle = windows::openExisting(pathOf(name), FILE_READ_ATTRIBUTES, FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const FileIdentity identity = windows::identityOf(handle);
  ::CloseHandle(handle);
  return identity;
}

std::vector<std::string> OutputFolder::names() const {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((path_.empty() ? std::filesystem::path(L"*") : path_ / L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(utf8Name(std::filesystem::path(name)));
  } while (::FindNextFileW(search, &found) != 0);
  ::FindClose(search);
  return names;
}

bool OutputFolder::sameFileSystem(const OutputFolder& other) const {
  return windows::identityOf(handleOf(descriptor_)).device == windows::identityOf(handleOf(other.descriptor_)).device;
}

bool OutputFolder::removeFile(const std::string& name, const FileIdentity& file) const {
  // An empty result from fileAt never equals file, so a missing name, a folder or a link is left
  // alone.
  return fileAt(name) == file && ::DeleteFileW(pathOf(name).c_str()) != 0;
}

bool OutputFolder::moveFile(const std::string& name, const OutputFolder& to, const std::string& toName) const {
  // MoveFileExW would move a folder or a link as well; this keeps it to regular files.
  if (!fileAt(name)) {
    errno = ENOENT;
    return false;
  }
  // A move without MOVEFILE_REPLACE_EXISTING never replaces.
  if (::MoveFileExW(pathOf(name).c_str(), to.pathOf(toName).c_str(), 0) != 0) return true;
  // Flags of 0 also rule out copying to another volume, so such a move fails and is reported as
  // EXDEV.
  setErrnoFrom(::GetLastError());
  return false;
}

bool OutputFolder::moveBack(const std::string& name, const OutputFolder& to, const std::string& toName,
                            const std::optional<FileIdentity>& over) const {
  const Standing there = to.standing(toName);
  // The target must be vacant or still hold the very file in over. Whether over is set is asked
  // first, because two empty optionals would compare equal.
  const bool free = there == Standing::Nothing || (over && to.fileAt(toName) == over);
  return free && ::MoveFileExW(pathOf(name).c_str(), to.pathOf(toName).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool OutputFolder::removeFolder(const std::string& name) const { return ::RemoveDirectoryW(pathOf(name).c_str()) != 0; }

void OutputFolder::removeIfMade() const {
  if (!parent_ || !names().empty()) return;
  // Windows takes away only a folder that nobody holds.
  ::_close(descriptor_);
  // Keeps the destructor from closing the descriptor a second time.
  descriptor_ = -1;
  // Where b and b/c were both made here, removing c may leave b empty, so b is tried next; a
  // parent with other names in it ends the chain.
  if (parent_->removeFolder(name_)) parent_->removeIfMade();
}

}  // namespace qzgfx

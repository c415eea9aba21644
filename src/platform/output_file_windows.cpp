#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "common/utf8_paths.h"
#include "platform/output_file.h"
#include "platform/private/windows_files.h"
#include "platform/private/windows_links.h"
#include "platform/private/write_all.h"

namespace qzgfx {
namespace {

using windows::descriptorFor;
using windows::handleOf;
using windows::openExisting;

constexpr unsigned kTemporaryNameTries = 100;
std::atomic<unsigned> temporaryFilesOpen{0};
// As many links as the system itself follows in one name.
constexpr int kMostLinks = 63;
// A file that another program holds open (an editor, a virus scanner) cannot
// be replaced while it does; the replacement waits this long for it, and
// then fails, as it would for a file that may not be written.
constexpr int kReplaceTries = 20;
constexpr auto kReplaceWait = std::chrono::milliseconds(50);
enum class FinalName { Free = 0, RegularFile = 1, Stream = 2, Link = 3, Refused = 4 };

bool isAbsent(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// A named pipe is known by its name: opening one to look at it would take
// the place of the program it is meant for.
bool namesAPipe(const std::filesystem::path& path) {
  std::wstring name = path.native();
  std::replace(name.begin(), name.end(), L'/', L'\\');
  std::transform(name.begin(), name.end(), name.begin(),
                 [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; });
  return name.starts_with(L"\\\\.\\pipe\\") || name.starts_with(L"\\\\?\\pipe\\");
}

// What stands at the name, the name itself and not what a link there leads
// to. Devices (NUL, CON, COM1, …) and pipes are streams; a regular file is
// replaced only where the user may write it and no other program holds it
// without letting it be replaced.
FinalName lookAt(const std::filesystem::path& path) {
  if (namesAPipe(path)) return FinalName::Stream;
  HANDLE handle = openExisting(path, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (isAbsent(error)) return FinalName::Free;
    // The console's devices open only for reading or writing.
    handle = openExisting(path, GENERIC_WRITE, 0);
    if (handle == INVALID_HANDLE_VALUE) return FinalName::Refused;
  }
  FinalName kind = FinalName::Refused;
  BY_HANDLE_FILE_INFORMATION information{};
  const DWORD type = ::GetFileType(handle);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    kind = FinalName::Stream;
  } else if (type == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &information) != 0) {
    const DWORD attributes = information.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
      kind = FinalName::Link;
    else if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0)
      kind = FinalName::RegularFile;
  }
  ::CloseHandle(handle);
  if (kind == FinalName::RegularFile) {
    const HANDLE writable = openExisting(path, GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL);
    if (writable == INVALID_HANDLE_VALUE) return FinalName::Refused;
    ::CloseHandle(writable);
  }
  return kind;
}

// A stream at the path: a device or a pipe; a file or folder that took the
// name meanwhile is not written into.
int streamAt(const std::filesystem::path& path) {
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD type = handle == INVALID_HANDLE_VALUE ? FILE_TYPE_UNKNOWN : ::GetFileType(handle);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) return descriptorFor(handle);
  if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  return -1;
}

// The name a link leads to at last, following further links; nothing for a
// loop of links or a link this cannot follow.
std::optional<std::filesystem::path> followLinks(std::filesystem::path path) {
  for (int hop = 0; hop < kMostLinks; ++hop) {
    const FinalName kind = lookAt(path);
    if (kind != FinalName::Link) return path;
    auto next = windows::linkTarget(path);
    if (!next) return std::nullopt;
    path = std::move(*next);
  }
  return std::nullopt;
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
  // A named pipe lies in no folder that can be opened.
  if (namesAPipe(path)) {
    descriptor_ = streams == StreamTarget::Written ? streamAt(path) : -1;
    stream_ = descriptor_ >= 0;
    return stream_;
  }
  const auto folder = OutputFolder::open(path.parent_path(), false);
  return folder && create(folder, utf8Name(path.filename()), streams);
}

bool OutputFile::create(const std::shared_ptr<const OutputFolder>& folder, const std::string& name,
                        StreamTarget streams) {
  abandon();
  failed_ = false;
  stream_ = false;
  buffered_ = 0;
  placed_.reset();
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) return false;
  const bool streamsWritten = streams == StreamTarget::Written;
  const std::filesystem::path path = folder->pathOf(name);
  FinalName finalName = lookAt(path);
  std::shared_ptr<const OutputFolder> finalFolder = folder;
  std::string finalFile = name;
  if (finalName == FinalName::Link) {
    // What the link leads to decides, as if the link were not there.
    const auto followed = followLinks(path);
    if (!followed || followed->filename().empty()) return false;
    finalName = lookAt(*followed);
    if (finalName == FinalName::Link) return false;
    if (finalName == FinalName::Stream) return streamsWritten && createStream(folder, name);
    finalFolder = OutputFolder::open(followed->parent_path(), false);
    if (!finalFolder) return false;
    finalFile = utf8Name(followed->filename());
  }
  switch (finalName) {
    case FinalName::Free:
    case FinalName::RegularFile:
      folder_ = finalFolder;
      name_ = finalFile;
      return createReplacement(finalName == FinalName::Free);
    case FinalName::Stream:
      return streamsWritten && createStream(folder, name);
    case FinalName::Link:
    case FinalName::Refused:
      break;
  }
  return false;
}

// Windows makes no file without a name: every file goes by create and commit.
std::optional<PlacedFile> OutputFile::makeWhereFree(const std::shared_ptr<const OutputFolder>&, const std::string&,
                                                    std::span<const std::uint8_t>) {
  errno = ENOSYS;
  return std::nullopt;
}

bool OutputFile::createStandardOutput() {
  // Written byte for byte, never as text with its line ends changed.
  descriptor_ = ::_dup(1);
  if (descriptor_ >= 0) ::_setmode(descriptor_, _O_BINARY);
  stream_ = descriptor_ >= 0;
  return stream_;
}

bool OutputFile::createStream(const std::shared_ptr<const OutputFolder>& folder, const std::string& name) {
  const int descriptor = streamAt(folder->pathOf(name));
  if (descriptor < 0) return false;
  descriptor_ = descriptor;
  stream_ = true;
  return true;
}

// Windows names every file as it makes it.
bool OutputFile::createReplacement(bool nameWasFree) {
  nameWasFree_ = nameWasFree;
  return nameTemporary([this](const std::string& temporary) {
    const HANDLE handle = ::CreateFileW(folder_->pathOf(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    descriptor_ = descriptorFor(handle);
    return descriptor_ >= 0;
  });
}

bool OutputFile::nameTemporary(const std::function<bool(const std::string&)>& makeAt) {
  const unsigned firstTry = temporaryFilesOpen.fetch_add(1);
  holdsTemporaryCount_ = true;
  for (unsigned attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    std::string temporary =
        "qzgfx-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(firstTry + attempt) + ".part";
    if (makeAt(temporary)) {
      temporary_ = std::move(temporary);
      return true;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

bool OutputFile::nameUnnamed() { return false; }

bool OutputFile::commit() {
  if (descriptor_ < 0) return false;
  bool done = !failed_ && writeAll(descriptor_, {buffer_.data(), buffered_});
  buffered_ = 0;
  const FileIdentity identity = stream_ ? FileIdentity{} : windows::identityOf(handleOf(descriptor_));
  done = ::_close(descriptor_) == 0 && done;
  descriptor_ = -1;
  done = done && (stream_ || putInPlace());
  if (done && placed_) placed_->identity = identity;
  if (done) temporary_.clear();
  abandon();
  return done;
}

bool OutputFile::putInPlace() {
  const std::filesystem::path finalPath = folder_->pathOf(name_);
  const std::filesystem::path temporary = folder_->pathOf(temporary_);
  // A move that never replaces needs no second look at a name that was
  // free; a name taken since gets it.
  if (nameWasFree_ && ::MoveFileExW(temporary.c_str(), finalPath.c_str(), 0) != 0) {
    placed_ = PlacedFile{folder_, name_, {}, false, nullptr, {}, {}};
    return true;
  }
  for (int attempt = 0; attempt < kReplaceTries; ++attempt) {
    const FinalName finalName = lookAt(finalPath);
    if (finalName != FinalName::Free && finalName != FinalName::RegularFile) return false;
    PlacedFile placed{folder_, name_, {}, finalName == FinalName::RegularFile, nullptr, {}, {}};
    // A program that has the file open keeps it from being moved or
    // replaced, and may let go in a moment.
    const bool kept = !placed.replaced || !keepIn_ || keepReplaced(placed);
    if (kept && ::MoveFileExW(temporary.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) {
      placed_ = std::move(placed);
      return true;
    }
    const DWORD error = ::GetLastError();
    if (placed.keptFolder) placed.keptFolder->moveBack(placed.keptName, *folder_, name_, std::nullopt);
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) return false;
    std::this_thread::sleep_for(kReplaceWait);
  }
  return false;
}

void OutputFile::abandon() {
  if (holdsTemporaryCount_) temporaryFilesOpen.fetch_sub(1);
  holdsTemporaryCount_ = false;
  unnamed_ = false;
  if (descriptor_ >= 0) ::_close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty() && folder_) ::DeleteFileW(folder_->pathOf(temporary_).c_str());
  temporary_.clear();
}

}  // namespace qzgfx

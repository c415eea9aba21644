#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/output_file.h"
#include "platform/private/windows_files.h"
#include "platform/private/write_all.h"

namespace qzgfx {
namespace {

using windows::descriptorFor;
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

// The reparse data of a symbolic link, as the system keeps it.
struct SymbolicLinkData {
  ULONG tag;
  USHORT dataLength;
  USHORT reserved;
  USHORT substituteOffset;
  USHORT substituteLength;
  USHORT printOffset;
  USHORT printLength;
  ULONG flags;
  WCHAR names[1];
};
constexpr ULONG kRelativeLink = 1;

// Where a symbolic link at the name leads, one step; nothing for a link of
// another kind (a junction, a cloud file) or one that cannot be read.
std::optional<std::filesystem::path> linkTarget(const std::filesystem::path& path) {
  const HANDLE handle =
      openExisting(path, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<std::uint8_t> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  const bool read = ::DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                                      static_cast<DWORD>(data.size()), &got, nullptr) != 0;
  ::CloseHandle(handle);
  if (!read || got < offsetof(SymbolicLinkData, names)) return std::nullopt;
  SymbolicLinkData link{};
  std::copy_n(data.data(), offsetof(SymbolicLinkData, names), reinterpret_cast<std::uint8_t*>(&link));
  if (link.tag != IO_REPARSE_TAG_SYMLINK) return std::nullopt;
  const std::size_t start = offsetof(SymbolicLinkData, names) + link.printOffset;
  if (start + link.printLength > got || link.printLength == 0) return std::nullopt;
  std::wstring target(link.printLength / sizeof(WCHAR), L'\0');
  std::copy_n(data.data() + start, link.printLength, reinterpret_cast<std::uint8_t*>(target.data()));
  // A link's relative target counts from the link's own folder.
  if ((link.flags & kRelativeLink) != 0) return path.parent_path() / target;
  return std::filesystem::path(target);
}

// The name a link leads to at last, following further links; nothing for a
// loop of links or a link this cannot follow.
std::optional<std::filesystem::path> followLinks(std::filesystem::path path) {
  for (int hop = 0; hop < kMostLinks; ++hop) {
    const FinalName kind = lookAt(path);
    if (kind != FinalName::Link) return path;
    auto next = linkTarget(path);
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
  madeFile_.reset();
  const bool streamsWritten = streams == StreamTarget::Written;
  if (streamsWritten && path == kStandardOutputName) return createStream(path, true);
  if (path.filename().empty()) return false;
  FinalName finalName = lookAt(path);
  std::filesystem::path finalPath = path;
  if (finalName == FinalName::Link) {
    // What the link leads to decides, as if the link were not there.
    const auto followed = followLinks(path);
    if (!followed) return false;
    finalPath = *followed;
    finalName = lookAt(finalPath);
    if (finalName == FinalName::Link) return false;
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
    // Written byte for byte, never as text with its line ends changed.
    descriptor = ::_dup(1);
    if (descriptor >= 0) ::_setmode(descriptor, _O_BINARY);
  } else {
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file or folder that took the name meanwhile is not written into.
    const DWORD type = handle == INVALID_HANDLE_VALUE ? FILE_TYPE_UNKNOWN : ::GetFileType(handle);
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
      descriptor = descriptorFor(handle);
    } else if (handle != INVALID_HANDLE_VALUE) {
      ::CloseHandle(handle);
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
  return nameTemporary([this](const std::filesystem::path& temporary) {
    const HANDLE handle =
        ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    descriptor_ = descriptorFor(handle);
    return descriptor_ >= 0;
  });
}

bool OutputFile::nameTemporary(const std::function<bool(const std::filesystem::path&)>& makeAt) {
  const std::filesystem::path folder = path_.parent_path();
  const unsigned firstTry = temporaryFilesOpen.fetch_add(1);
  holdsTemporaryCount_ = true;
  for (unsigned attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    std::filesystem::path temporary = folder / ("qzgfx-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                                std::to_string(firstTry + attempt) + ".part");
    if (makeAt(temporary)) {
      temporary_ = std::move(temporary);
      return true;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

// Windows names every file as it makes it.
bool OutputFile::nameUnnamed() { return false; }

bool OutputFile::commit() {
  if (descriptor_ < 0) return false;
  bool done = !failed_ && writeAll(descriptor_, {buffer_.data(), buffered_});
  buffered_ = 0;
  done = ::_close(descriptor_) == 0 && done;
  descriptor_ = -1;
  done = done && (stream_ || putInPlace());
  if (done) temporary_.clear();
  abandon();
  return done;
}

bool OutputFile::putInPlace() {
  // A move that never replaces needs no second look at a name that was
  // free; a name taken since gets it.
  if (nameWasFree_ && ::MoveFileExW(temporary_.c_str(), path_.c_str(), 0) != 0) {
    madeFile_ = path_;
    return true;
  }
  for (int attempt = 0; attempt < kReplaceTries; ++attempt) {
    const FinalName finalName = lookAt(path_);
    if (finalName != FinalName::Free && finalName != FinalName::RegularFile) return false;
    if (::MoveFileExW(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) {
      if (finalName == FinalName::Free) madeFile_ = path_;
      return true;
    }
    // A program that has the file open keeps it from being replaced, and
    // may let go in a moment.
    const DWORD error = ::GetLastError();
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
  if (!temporary_.empty()) ::DeleteFileW(temporary_.c_str());
  temporary_.clear();
}

}  // namespace qzgfx

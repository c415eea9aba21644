#include <io.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/private/windows_files.h"
#include "platform/private/write_all.h"
#include "platform/working_file.h"

namespace qzgfx {
namespace {

using windows::descriptorFor;
using windows::handleOf;
using windows::isDiskFile;
using windows::kShareAll;
using windows::openExisting;

// Another program may take the working file away between its open and its
// lock; each try waits for that program to let go.
constexpr int kWorkingFileTries = 100;
constexpr auto kDeletedFileWait = std::chrono::milliseconds(10);
std::atomic<unsigned> removedFiles{0};
// The byte that programs lock to take turns with a working file: far past
// any of its contents, which Windows would otherwise keep every other
// handle, even the program's own reader, from reading while it is locked.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

// The file's identity, whatever name it has.
struct FileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  DWORD links = 0;
  bool operator==(const FileIdentity& other) const {
    return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow;
  }
};

std::optional<FileIdentity> identityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileInformationByHandle(handle, &information) == 0) return std::nullopt;
  return FileIdentity{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow,
                      information.nNumberOfLinks};
}

// The regular file at the name itself (a link there is not followed), or nothing.
std::optional<FileIdentity> regularFileAt(const std::filesystem::path& path) {
  const HANDLE handle = openExisting(path, FILE_READ_ATTRIBUTES, FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileIdentity> identity;
  if (isDiskFile(handle)) identity = identityOf(handle);
  ::CloseHandle(handle);
  return identity;
}

}  // namespace

bool WorkingFile::open(const std::filesystem::path& path, bool create) {
  close();
  for (int attempt = 0; attempt < kWorkingFileTries; ++attempt) {
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll, nullptr,
                                        create ? OPEN_ALWAYS : OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      // A capture file that another viewer has just removed stays until that
      // viewer lets go of it, which it does at once.
      if (::GetLastError() != ERROR_ACCESS_DENIED) return false;
      std::this_thread::sleep_for(kDeletedFileWait);
      continue;
    }
    const auto opened = isDiskFile(handle) ? identityOf(handle) : std::nullopt;
    if (!opened) {
      ::CloseHandle(handle);
      return false;
    }
    // A file with another name as well loses this one, and the other stays as it was.
    if (opened->links > 1) {
      ::CloseHandle(handle);
      if (::DeleteFileW(path.c_str()) == 0) return false;
      continue;
    }
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    // A file system that keeps no locks still gives the file, as before
    // there were locks: only two programs in one folder on it go without turns.
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) == 0 && ::GetLastError() != ERROR_NOT_SUPPORTED &&
        ::GetLastError() != ERROR_INVALID_FUNCTION) {
      ::CloseHandle(handle);
      return false;
    }
    // The file is ours if the name still leads to it, alone, once it is locked.
    const auto named = regularFileAt(path);
    if (named && *named == *opened && named->links == 1) {
      descriptor_ = descriptorFor(handle);
      path_ = path;
      return descriptor_ >= 0;
    }
    ::CloseHandle(handle);
  }
  return false;
}

bool WorkingFile::overwrite(std::initializer_list<std::span<const std::uint8_t>> parts) const {
  if (descriptor_ < 0) return false;
  const HANDLE handle = handleOf(descriptor_);
  LARGE_INTEGER start{};
  if (::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) == 0 || ::SetEndOfFile(handle) == 0) return false;
  bool written = true;
  for (const auto part : parts) written = written && writeAll(descriptor_, part);
  return written;
}

void WorkingFile::remove() {
  if (descriptor_ >= 0) {
    // The open file itself gives up the name, so that no other file that
    // took the name meanwhile is removed, and a program waiting for its turn
    // finds the name free at once, where a removed file would keep its name
    // until the last program lets go. Then it goes, when that program does.
    const HANDLE handle = handleOf(descriptor_);
    const std::wstring away = (path_.parent_path() / ("qzgfx-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                                      std::to_string(removedFiles.fetch_add(1)) + ".gone"))
                                  .native();
    std::vector<std::uint8_t> rename(sizeof(FILE_RENAME_INFO) + away.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(rename.data());
    info->FileNameLength = static_cast<DWORD>(away.size() * sizeof(wchar_t));
    std::copy(away.begin(), away.end(), info->FileName);
    ::SetFileInformationByHandle(handle, FileRenameInfo, info, static_cast<DWORD>(rename.size()));
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
  }
  close();
}

void WorkingFile::close() {
  if (descriptor_ >= 0) ::_close(descriptor_);
  descriptor_ = -1;
}

}  // namespace qzgfx

/*
 * Turns system handles into C library descriptors and back, and opens, checks and writes files
 * through the handle, so that callers can keep a plain int.
 */
#include "platform/private/windows_files.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>

#include "platform/private/write_all.h"

namespace qzgfx::windows {

HANDLE handleOf(int descriptor) { return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor)); }

int descriptorFor(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return -1;
  const int descriptor = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_BINARY);
  // The handle was given away by the call, so it is closed on failure too and the caller has
  // nothing to release.
  if (descriptor < 0) ::CloseHandle(handle);
  return descriptor;
}

HANDLE openExisting(const std::filesystem::path& path, DWORD access, DWORD flags) {
  return ::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

bool isDiskFile(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  return ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &information) != 0 &&
         (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

}  // namespace qzgfx::windows

namespace qzgfx {

bool writeAll(int descriptor, std::span<const std::uint8_t> bytes) {
  const HANDLE handle = windows::handleOf(descriptor);
  std::size_t written = 0;
  while (written < bytes.size()) {
    DWORD put = 0;
    // WriteFile counts in a DWORD, so a long span goes in pieces of at most 1 GiB: 2.5 GiB takes
    // writes of 1, 1 and 0.5 GiB when each is taken whole.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1U << 30U));
    if (::WriteFile(handle, bytes.data() + written, chunk, &put, nullptr) == 0 || put == 0) return false;
    written += put;
  }
  return true;
}

}  // namespace qzgfx

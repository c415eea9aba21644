/*
 * Reads where a symbolic link leads from its raw reparse data, and builds a file's identity from
 * its volume serial number and file index.
 */
#include "platform/private/windows_links.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/private/windows_files.h"

namespace qzgfx::windows {
namespace {

// The reparse data of a symbolic link, as the system keeps it.
struct SymbolicLinkData {
  ULONG tag;
  USHORT dataLength;
  USHORT reserved;
  // Offsets and lengths are in bytes, not characters, and the offsets count from the start of
  // names.
  USHORT substituteOffset;
  USHORT substituteLength;
  USHORT printOffset;
  USHORT printLength;
  ULONG flags;
  WCHAR names[1];
};
constexpr ULONG kRelativeLink = 1;

}  // namespace

std::optional<std::filesystem::path> linkTarget(const std::filesystem::path& path) {
  // The link itself is opened, not its target, and the backup flag lets this work for links to
  // folders too.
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
  // Other kinds of reparse point lay out their data differently, so the fields mean nothing before
  // the tag is checked.
  if (link.tag != IO_REPARSE_TAG_SYMLINK) return std::nullopt;
  // The header before names takes 20 bytes, so a printOffset of 0 and a printLength of 14 give the
  // 7 characters in bytes 20 to 33.
  const std::size_t start = offsetof(SymbolicLinkData, names) + link.printOffset;
  // The name must end within the bytes actually received, not just within the buffer.
  if (start + link.printLength > got || link.printLength == 0) return std::nullopt;
  std::wstring target(link.printLength / sizeof(WCHAR), L'\0');
  std::copy_n(data.data() + start, link.printLength, reinterpret_cast<std::uint8_t*>(target.data()));
  // A link's relative target counts from the link's own folder.
  if ((link.flags & kRelativeLink) != 0) return path.parent_path() / target;
  return std::filesystem::path(target);
}

FileIdentity identityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileInformationByHandle(handle, &information) == 0) return {};
  return {information.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

}  // namespace qzgfx::windows

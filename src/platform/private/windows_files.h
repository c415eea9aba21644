#pragma once

#include <windows.h>

#include <filesystem>

// The system calls that the Windows forms of the input file, the output file
// and the working file share. Their descriptors are the C library's
// (_open_osfhandle), so that the classes look alike on every system; every
// call goes to the system's handle beneath, with the wide names it keeps.
namespace qzgfx::windows {

HANDLE handleOf(int descriptor);

// A descriptor for the handle, which it then closes; -1 (and the handle
// closed) where the C library has none to give.
int descriptorFor(HANDLE handle);

// Other programs may read, write, rename and delete a file this one has
// open, as they may on the other systems.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE openExisting(const std::filesystem::path& path, DWORD access, DWORD flags);

// A regular file: on a disk, neither a folder nor a reparse point.
bool isDiskFile(HANDLE handle);

}  // namespace qzgfx::windows

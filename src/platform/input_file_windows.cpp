/*
 * The Windows calls beneath InputFile. Files are opened as handles, checked to be disk files, and
 * kept as C runtime descriptors, so that the shared reading code holds a plain number here too.
 * Opening ends in take, and fill turns the descriptor back into its handle to read at an offset of
 * its own.
 */
#include <io.h>
#include <windows.h>

#include "platform/input_file.h"
#include "platform/private/windows_files.h"

namespace qzgfx {

using windows::descriptorFor;
using windows::handleOf;
using windows::isDiskFile;
using windows::openExisting;

bool InputFile::open(const std::filesystem::path& path) {
  close();
  const HANDLE handle = openExisting(path, GENERIC_READ, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  if (!isDiskFile(handle) || ::GetFileSizeEx(handle, &size) == 0) {
    ::CloseHandle(handle);
    return false;
  }
  const int descriptor = descriptorFor(handle);
  if (descriptor < 0) return false;
  take(descriptor, size.QuadPart);
  return true;
}

bool InputFile::openSameFile(const InputFile& other) {
  close();
  if (other.descriptor_ < 0) return false;
  // Reads name their offsets, so the two readers never move each other.
  HANDLE handle = INVALID_HANDLE_VALUE;
  const HANDLE process = ::GetCurrentProcess();
  // The duplicate is closed on its own, so either reader may be closed first.
  // DUPLICATE_SAME_ACCESS makes the access argument of 0 count for nothing.
  if (::DuplicateHandle(process, handleOf(other.descriptor_), process, &handle, 0, FALSE, DUPLICATE_SAME_ACCESS) == 0)
    return false;
  const int descriptor = descriptorFor(handle);
  if (descriptor < 0) return false;
  take(descriptor, other.length_);
  return true;
}

void InputFile::close() {
  // _close also closes the handle beneath the descriptor, so no CloseHandle may follow.
  if (descriptor_ >= 0) ::_close(descriptor_);
  descriptor_ = -1;
  length_ = 0;
  bufferLength_ = 0;
}

bool InputFile::fill(std::int64_t from) {
  bufferOffset_ = from;
  bufferLength_ = 0;
  const HANDLE handle = handleOf(descriptor_);
  while (bufferLength_ < kBufferBytes) {
    OVERLAPPED at{};
    const auto offset = static_cast<std::uint64_t>(bufferOffset_ + bufferLength_);
    // The offset is passed in two halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // With an offset given, ReadFile reports the end of the file as a failure, so a failure is no
    // reason to discard what earlier rounds read.
    if (::ReadFile(handle, buffer_.data() + bufferLength_, static_cast<DWORD>(kBufferBytes - bufferLength_), &got,
                   &at) == 0 ||
        got == 0)
      break;
    bufferLength_ += got;
  }
  return bufferLength_ > 0;
}

bool isReadableFile(const std::filesystem::path& path) {
  // Asking for read access lets the open itself test whether the user may read the file.
  const HANDLE handle = openExisting(path, GENERIC_READ, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool regular = isDiskFile(handle);
  ::CloseHandle(handle);
  return regular;
}

}  // namespace qzgfx

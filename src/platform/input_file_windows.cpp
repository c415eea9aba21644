#include <io.h>
#include <windows.h>

#include "platform/input_file.h"
#include "platform/private/windows_files.h"
#include "platform/private/windows_links.h"

namespace qzgfx {

using windows::descriptorFor;
using windows::handleOf;
using windows::isDiskFile;
using windows::openExisting;

namespace {

// The file itself, a link at its name not followed: a regular file is what
// is read, and a link is refused where a path must stay inside its folder.
HANDLE openForReading(const std::filesystem::path& path, bool followLinks) {
  return openExisting(path, GENERIC_READ, followLinks ? FILE_ATTRIBUTE_NORMAL : FILE_FLAG_OPEN_REPARSE_POINT);
}

}  // namespace

bool InputFile::open(const std::filesystem::path& path) {
  const HANDLE handle = openForReading(path, true);
  return adopt(handle == INVALID_HANDLE_VALUE ? -1 : descriptorFor(handle));
}

bool InputFile::adopt(int descriptor) {
  close();
  if (descriptor < 0) return false;
  LARGE_INTEGER size{};
  if (!isDiskFile(handleOf(descriptor)) || ::GetFileSizeEx(handleOf(descriptor), &size) == 0) {
    ::_close(descriptor);
    return false;
  }
  take(descriptor, size.QuadPart);
  identity_ = windows::identityOf(handleOf(descriptor));
  return true;
}

bool InputFile::openSameFile(const InputFile& other) {
  close();
  if (other.descriptor_ < 0) return false;
  // Reads name their offsets, so the two readers never move each other.
  HANDLE handle = INVALID_HANDLE_VALUE;
  const HANDLE process = ::GetCurrentProcess();
  if (::DuplicateHandle(process, handleOf(other.descriptor_), process, &handle, 0, FALSE, DUPLICATE_SAME_ACCESS) == 0)
    return false;
  const int descriptor = descriptorFor(handle);
  if (descriptor < 0) return false;
  take(descriptor, other.length_);
  identity_ = other.identity_;
  return true;
}

void InputFile::close() {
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
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (::ReadFile(handle, buffer_.data() + bufferLength_, static_cast<DWORD>(kBufferBytes - bufferLength_), &got,
                   &at) == 0 ||
        got == 0)
      break;
    bufferLength_ += got;
  }
  return bufferLength_ > 0;
}

InputFolder::~InputFolder() {
  if (descriptor_ >= 0) ::_close(descriptor_);
}

bool InputFolder::open(const std::filesystem::path& path) {
  if (descriptor_ >= 0) ::_close(descriptor_);
  path_ = path;
  // Held so that it is not moved while its files are read.
  const HANDLE handle =
      ::CreateFileW(path.empty() ? L"." : path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  descriptor_ = handle == INVALID_HANDLE_VALUE ? -1 : descriptorFor(handle);
  return descriptor_ >= 0;
}

bool InputFolder::openFile(InputFile& file, const std::filesystem::path& path, Reach reach) const {
  if (descriptor_ < 0) return false;
  const std::filesystem::path at = path.is_absolute() || path_.empty() ? path : path_ / path;
  if (reach == Reach::Anywhere) return file.open(at);
  if (!staysInside(path)) return false;
  // No link on the way, where Windows cannot be asked to stay inside.
  std::filesystem::path step = path_;
  for (const auto& part : path) {
    step = step.empty() ? part : step / part;
    const DWORD attributes = ::GetFileAttributesW(step.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
  }
  const HANDLE handle = openForReading(at, false);
  return file.adopt(handle == INVALID_HANDLE_VALUE ? -1 : descriptorFor(handle));
}

bool isReadableFile(const std::filesystem::path& path) {
  const HANDLE handle = openExisting(path, GENERIC_READ, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool regular = isDiskFile(handle);
  ::CloseHandle(handle);
  return regular;
}

}  // namespace qzgfx

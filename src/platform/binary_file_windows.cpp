// The files on Windows. Descriptors are the C library's (_open_osfhandle),
// so that the classes look alike on every system; every call goes to the
// system's handle beneath, with the wide names the system keeps.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/binary_file.h"

namespace qzgfx {
namespace {

HANDLE handleOf(int descriptor) { return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor)); }

// A descriptor for the handle, which it closes; -1 (and the handle closed)
// where the C library has none to give.
int descriptorFor(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return -1;
  const int descriptor = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_BINARY);
  if (descriptor < 0) ::CloseHandle(handle);
  return descriptor;
}

// Other programs may read, write, rename and delete a file this one has
// open, as they may on the other systems.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE openExisting(const std::filesystem::path& path, DWORD access, DWORD flags) {
  return ::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

bool isDiskFile(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  return ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &information) != 0 &&
         (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

}  // namespace

InputFile::~InputFile() { close(); }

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
  if (::DuplicateHandle(process, handleOf(other.descriptor_), process, &handle, 0, FALSE, DUPLICATE_SAME_ACCESS) == 0)
    return false;
  const int descriptor = descriptorFor(handle);
  if (descriptor < 0) return false;
  take(descriptor, other.length_);
  return true;
}

void InputFile::take(int descriptor, std::int64_t length) {
  descriptor_ = descriptor;
  length_ = length;
  offset_ = 0;
  pastEnd_ = false;
  bytesServed_ = 0;
  bufferOffset_ = 0;
  bufferLength_ = 0;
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

std::uint8_t InputFile::readByte() {
  const std::int64_t offset = offset_++;
  if (offset < 0 || offset >= length_ || descriptor_ < 0) {
    pastEnd_ = true;
    return 0;
  }
  if (!buffered(offset) && !fill(offset)) {
    pastEnd_ = true;
    return 0;
  }
  ++bytesServed_;
  return buffer_[offset - bufferOffset_];
}

std::uint16_t InputFile::readUInt16() {
  const std::uint16_t low = readByte();
  const std::uint16_t high = readByte();
  return static_cast<std::uint16_t>(low | (high << 8));
}

std::int32_t InputFile::readInt32() {
  std::uint32_t value = 0;
  for (int shift = 0; shift < 32; shift += 8) value |= static_cast<std::uint32_t>(readByte()) << shift;
  return static_cast<std::int32_t>(value);
}

std::size_t InputFile::read(std::span<std::uint8_t> bytes) {
  std::size_t got = 0;
  while (got < bytes.size()) {
    const auto wanted = static_cast<std::int64_t>(bytes.size() - got);
    if (offset_ >= 0 && offset_ < bufferOffset_ && offset_ < length_ && descriptor_ >= 0)
      fill(std::min(offset_, std::max<std::int64_t>(0, offset_ + wanted - kBufferBytes)));
    const std::span<const std::uint8_t> buffered = peek(wanted);
    if (buffered.empty()) break;
    std::copy(buffered.begin(), buffered.end(), bytes.begin() + static_cast<std::ptrdiff_t>(got));
    consume(std::ssize(buffered));
    got += buffered.size();
  }
  if (got < bytes.size()) {
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(got), bytes.end(), 0);
    offset_ += static_cast<std::int64_t>(bytes.size() - got);
    pastEnd_ = true;
  }
  return got;
}

void InputFile::skip(int count) { offset_ += count; }

std::span<const std::uint8_t> InputFile::peek(std::int64_t count) {
  if (count <= 0 || offset_ < 0 || offset_ >= length_ || descriptor_ < 0) return {};
  if (!buffered(offset_) && !fill(offset_)) return {};
  const std::int64_t at = offset_ - bufferOffset_;
  return std::span<const std::uint8_t>(buffer_).subspan(static_cast<std::size_t>(at),
                                                        static_cast<std::size_t>(std::min(count, bufferLength_ - at)));
}

namespace {

constexpr unsigned kTemporaryNameTries = 100;
std::atomic<unsigned> temporaryFilesOpen{0};
// As many links as the system itself follows in one name.
constexpr int kMostLinks = 63;
constexpr int kWorkingFileTries = 100;
constexpr auto kDeletedFileWait = std::chrono::milliseconds(10);
std::atomic<unsigned> removedFiles{0};
// A file that another program holds open (an editor, a virus scanner) cannot
// be replaced while it does; the replacement waits this long for it, and
// then fails, as it would for a file that may not be written.
constexpr int kReplaceTries = 20;
constexpr auto kReplaceWait = std::chrono::milliseconds(50);
// The byte that programs lock to take turns with a working file: far past
// any of its contents, which Windows would otherwise keep every other
// handle, even the program's own reader, from reading while it is locked.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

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

bool writeAll(int descriptor, std::span<const std::uint8_t> bytes) {
  const HANDLE handle = handleOf(descriptor);
  std::size_t written = 0;
  while (written < bytes.size()) {
    DWORD put = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1U << 30U));
    if (::WriteFile(handle, bytes.data() + written, chunk, &put, nullptr) == 0 || put == 0) return false;
    written += put;
  }
  return true;
}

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

void OutputFile::write(std::span<const std::uint8_t> bytes) {
  if (descriptor_ < 0 || failed_) {
    failed_ = true;
    return;
  }
  if (buffered_ + bytes.size() > kBufferSize) {
    failed_ = !writeAll(descriptor_, {buffer_.data(), buffered_});
    buffered_ = 0;
    if (bytes.size() >= kBufferSize) {
      failed_ = failed_ || !writeAll(descriptor_, bytes);
      return;
    }
  }
  std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(buffered_));
  buffered_ += bytes.size();
}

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

bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, StreamTarget streams) {
  OutputFile file;
  if (!file.create(path, streams)) return false;
  file.write(bytes);
  return file.commit();
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path) {
  InputFile file;
  if (!file.open(path)) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.length()));
  if (file.read(bytes) != bytes.size()) return std::nullopt;
  return bytes;
}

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

bool isReadableFile(const std::filesystem::path& path) {
  const HANDLE handle = openExisting(path, GENERIC_READ, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool regular = isDiskFile(handle);
  ::CloseHandle(handle);
  return regular;
}

}  // namespace qzgfx

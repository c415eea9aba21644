#include "platform/output_file.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/private/write_all.h"

// Buffering an output's bytes, the same on every system; the system's own
// calls are in output_file_posix.cpp and output_file_windows.cpp.

namespace qzgfx {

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

std::optional<std::filesystem::path> OutputFile::madeFile() const {
  if (!placed_ || placed_->replaced) return std::nullopt;
  return placed_->folder->pathOf(placed_->name);
}

bool OutputFile::keepReplaced(PlacedFile& placed) {
  constexpr unsigned kNames = 100;
  // Under its own name, so that a user finds what a stopped run replaced;
  // beside it where the folder to keep it in lies on another file system.
  for (const bool beside : {false, true}) {
    if (!beside && !keepIn_->sameFileSystem(*folder_)) continue;
    const std::shared_ptr<const OutputFolder>& keeping = beside ? folder_ : keepIn_;
    for (unsigned number = 0; number < kNames; ++number) {
      std::string kept = number == 0 ? name_ : name_ + "." + std::to_string(number);
      if (beside) kept += ".kept";
      if (folder_->moveFile(name_, *keeping, kept)) {
        placed.keptFolder = keeping;
        placed.keptName = kept;
        placed.keptIdentity = keeping->fileAt(kept).value_or(FileIdentity{});
        return true;
      }
      if (errno != EEXIST) break;
    }
    if (errno != EXDEV) return false;
  }
  return false;
}

bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, StreamTarget streams) {
  OutputFile file;
  if (!file.create(path, streams)) return false;
  file.write(bytes);
  return file.commit();
}

}  // namespace qzgfx

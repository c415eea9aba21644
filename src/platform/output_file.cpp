#include "platform/output_file.h"

#include <algorithm>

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

bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, StreamTarget streams) {
  OutputFile file;
  if (!file.create(path, streams)) return false;
  file.write(bytes);
  return file.commit();
}

}  // namespace qzgfx

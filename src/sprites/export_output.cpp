#include "sprites/export_output.h"

#include <exception>
#include <string>
#include <system_error>

#include "common/utf8_paths.h"
namespace qzgfx::sprites {

bool ExportOutput::makeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path at = folder; !at.empty() && !std::filesystem::exists(at, error); at = at.parent_path()) {
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  std::filesystem::create_directories(folder, error);
  {
    const std::lock_guard lock(madeMutex_);
    made_.insert(made_.end(), missing.rbegin(), missing.rend());
  }
  if (!error && std::filesystem::is_directory(folder, error)) return true;
  errors_ << "qzgfx-sprites: cannot make the folder " << utf8Name(folder)
          << (error ? ": " + error.message() : std::string()) << '\n';
  return false;
}

bool ExportOutput::write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  {
    std::unique_lock lock(writersMutex_);
    writerLeft_.wait(lock, [this] { return writers_ < kMostWritersAtOnce; });
    ++writers_;
  }
  OutputFile file;
  bool written = !bytes.empty() && file.create(path, StreamTarget::Written);
  if (written) file.write(bytes);
  written = written && commit(file);
  {
    const std::lock_guard lock(writersMutex_);
    --writers_;
  }
  writerLeft_.notify_one();
  return written;
}

// A file that was there is the user's, and so is whatever is not a regular
// file: a failed export leaves them.
bool ExportOutput::commit(OutputFile& file) {
  if (!file.commit()) return false;
  if (file.madeFile()) {
    const std::lock_guard lock(madeMutex_);
    made_.push_back(*file.madeFile());
  }
  return true;
}

bool ExportOutput::cannotWrite(const std::filesystem::path& path) {
  errors_ << "qzgfx-sprites: cannot write " << utf8Name(path) << '\n';
  return false;
}

bool ExportOutput::keepIf(const std::function<bool()>& work) {
  bool done = false;
  try {
    done = work();
  } catch (const std::exception& failure) {
    errors_ << "qzgfx-sprites: " << failure.what() << '\n';
  }
  if (!done) takeBack();
  return done;
}

void ExportOutput::takeBack() {
  const std::lock_guard lock(madeMutex_);
  std::error_code error;
  for (auto at = made_.rbegin(); at != made_.rend(); ++at) std::filesystem::remove(*at, error);
  made_.clear();
}

}  // namespace qzgfx::sprites

/*
 * Measures how fast a set of files can be put on the file system when their bytes are already in
 * memory. filesBelow loads an export's output into memory, and makeFiles writes that list out
 * again below another folder. Its threads share one counter that hands out the files and one flag
 * that records a failure, and each file goes through makeFile.
 */
#include "file_floor.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

namespace qzgfx::bench {
namespace {

// Makes one file in the folder open as folderDescriptor.
bool makeFile(int folderDescriptor, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const int file = ::openat(folderDescriptor, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (file < 0) return false;
  bool made = ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  const std::string open = "/proc/self/fd/" + std::to_string(file);
  // The /proc entry is a symbolic link, so AT_SYMLINK_FOLLOW is needed to link the open file
  // itself. A name already taken makes linkat fail instead of replacing that file.
  made = made && ::linkat(AT_FDCWD, open.c_str(), folderDescriptor, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  return ::close(file) == 0 && made;
}

}  // namespace

std::vector<WrittenFile> filesBelow(const std::filesystem::path& folder) {
  std::vector<WrittenFile> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back({entry.path().lexically_relative(folder),
                     {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
  }
  return files;
}

double makeFiles(const std::filesystem::path& folder, const std::vector<WrittenFile>& files, int threads) {
  using Clock = std::chrono::steady_clock;
  std::set<std::filesystem::path> folders;
  for (const WrittenFile& file : files) folders.insert(file.relative.parent_path());
  const Clock::time_point start = Clock::now();
  // The folders first, as the export makes its picture folder before the pictures.
  std::vector<int> descriptors;
  // Copied from a set, so the names are sorted and distinct, as the binary search below needs;
  // descriptors keeps the same order.
  std::vector<std::filesystem::path> names(folders.begin(), folders.end());
  for (const std::filesystem::path& name : names) {
    std::filesystem::create_directories(folder / name);
    descriptors.push_back(::open((folder / name).c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(threads));
  for (int worker = 0; worker < threads; ++worker)
    workers.emplace_back([&] {
      // The atomic increment gives each index to one worker only; a worker stops at its first
      // index past the end.
      for (std::size_t at; (at = next++) < files.size();) {
        const WrittenFile& file = files[at];
        const auto in = std::lower_bound(names.begin(), names.end(), file.relative.parent_path());
        if (!makeFile(descriptors[in - names.begin()], file.relative.filename().string(), file.bytes)) failed = true;
      }
    });
  for (std::thread& worker : workers) worker.join();
  for (const int descriptor : descriptors) ::close(descriptor);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // A folder that could not be opened also ends here, since openat fails on its descriptor of -1.
  return failed ? -1 : seconds;
}

}  // namespace qzgfx::bench

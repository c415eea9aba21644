/*
 * Finds newly saved files by comparing two snapshots of a folder tree. The constructor takes the
 * first; each newlyWritten call takes another, lists the paths that are missing from the last one
 * or differ from it, and keeps the new one for the next call.
 */
#include "platform/web/saved_file_watch.h"

#include <sys/stat.h>

#include <system_error>
#include <utility>

namespace qzgfx::web {

SavedFileWatch::SavedFileWatch(std::filesystem::path folder) : folder_(std::move(folder)), seen_(look()) {}

std::vector<std::filesystem::path> SavedFileWatch::newlyWritten() {
  std::map<std::filesystem::path, Seen> now = look();
  std::vector<std::filesystem::path> written;
  for (const auto& [path, seen] : now) {
    const auto before = seen_.find(path);
    if (before == seen_.end() || !(before->second == seen)) written.push_back(path);
  }
  // Replacing the whole map also forgets deleted files, so one that comes back after a look
  // without it counts as new.
  seen_ = std::move(now);
  return written;
}

std::map<std::filesystem::path, SavedFileWatch::Seen> SavedFileWatch::look() const {
  std::map<std::filesystem::path, Seen> files;
  std::error_code error;
  std::filesystem::recursive_directory_iterator entries(folder_, error);
  if (error) return files;
  for (auto entry = entries; entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    if (error) break;
    struct stat status {};
    if (::stat(entry->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    files.emplace(entry->path(), Seen{status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec});
  }
  return files;
}

}  // namespace qzgfx::web

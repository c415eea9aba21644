#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>

namespace qzgfx {

// A working file of the program's own, such as the capture file of a save,
// written in place rather than replaced, since it is written again and
// again. It is a regular file of the name with no other name, made or taken
// over, and held under an advisory lock (where the file system keeps locks)
// from open until it is closed or removed, so that programs working in one
// folder take turns with it. Nothing else of the name is written through or
// removed: a link, a pipe, a device or a folder makes open fail; a file with
// another name as well loses this name first, so that the other stays as it
// was.
class WorkingFile {
 public:
  WorkingFile() = default;
  WorkingFile(const WorkingFile&) = delete;
  WorkingFile& operator=(const WorkingFile&) = delete;
  ~WorkingFile() { close(); }

  // Waits for the lock. With create false, only a file that is there is taken.
  bool open(const std::filesystem::path& path, bool create);
  // Replaces the file's contents by the parts, one after another. A failed
  // write may leave the file cut short.
  bool overwrite(std::initializer_list<std::span<const std::uint8_t>> parts) const;
  // Removes the name, if it still is this file, and lets go of it.
  void remove();
  void close();

 private:
  int descriptor_ = -1;
  std::filesystem::path path_;
};

}  // namespace qzgfx

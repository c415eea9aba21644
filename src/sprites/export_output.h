#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <ostream>
#include <span>
#include <vector>

#include "platform/output_file.h"

namespace qzgfx::sprites {

// The files and folders an export makes, so that a failure can take them
// away again. Files may be written on several threads at once, but only a
// few at a time: a folder takes in one new name at a time, and more threads
// waiting for it only keep the system busy that the others' encoding needs.
class ExportOutput {
 public:
  explicit ExportOutput(std::ostream& errors) : errors_(errors) {}
  ExportOutput(const ExportOutput&) = delete;
  ExportOutput& operator=(const ExportOutput&) = delete;

  // Makes the folder and those above it that are missing; says so on errors where it cannot.
  bool makeFolder(const std::filesystem::path& folder);
  // Writes a whole file by the output rule; says nothing of a failure,
  // which the caller tells in its turn.
  bool write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
  // Puts a file in place, keeping it among those made where nothing stood.
  bool commit(OutputFile& file);
  // Says that the file cannot be written, and returns false.
  bool cannotWrite(const std::filesystem::path& path);
  // Takes away what was made, newest first, and leaves folders that hold other files.
  void takeBack();
  // Runs the work that writes the outputs, which returns whether it
  // succeeded, and takes back what was made where it fails or throws (a
  // worker's failure comes back to the thread that takes its result): what
  // ran out, memory or files, is then said on errors.
  bool keepIf(const std::function<bool()>& work);

 private:
  static constexpr int kMostWritersAtOnce = 3;

  std::ostream& errors_;
  std::mutex writersMutex_;
  std::condition_variable writerLeft_;
  int writers_ = 0;
  std::mutex madeMutex_;
  std::vector<std::filesystem::path> made_;
};

}  // namespace qzgfx::sprites

#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "platform/output_folder.h"

namespace qzgfx::sprites {

// Where a run writes files: a folder held open, and the folder that keeps
// the files of the user's it replaces there until the run is done.
struct OutputPlace {
  std::shared_ptr<const OutputFolder> folder;
  std::shared_ptr<const OutputFolder> keptIn;
};

// The outputs of one run of an export, a contact sheet or the animations:
// the files and folders it makes and the files it replaces, so that a run
// that fails or is stopped leaves its outputs as it found them, and one that
// succeeds leaves what it wrote and nothing else. Before a run changes
// anything in a folder it marks it with a folder of its own, which keeps the
// files it replaces and goes again when the run is over, so that the next
// run knows a folder that a run left half written (where it was killed) for
// what it is. Files may be written on several threads at once.
class ExportOutput {
 public:
  explicit ExportOutput(std::ostream& errors) : errors_(errors) {}
  ExportOutput(const ExportOutput&) = delete;
  ExportOutput& operator=(const ExportOutput&) = delete;

  // The folder at the path, made, with those above it that are missing,
  // where it is not there; says so on errors where it cannot be.
  std::shared_ptr<const OutputFolder> openFolder(const std::filesystem::path& path);
  // The folder of the name in another, made where it is missing.
  std::shared_ptr<const OutputFolder> openFolder(const std::shared_ptr<const OutputFolder>& in,
                                                 const std::string& name);
  // Marks the folder as one the run writes into, by the folder of the name
  // in it that is to keep what the run replaces there, before the run
  // writes anything in it; a mark that a stopped run left is taken over.
  // Says so on errors where it cannot be made.
  std::optional<OutputPlace> mark(const std::shared_ptr<const OutputFolder>& folder, const std::string& markName);

  // Writes a whole file by the output rule; says nothing of a failure,
  // which the caller tells in its turn.
  bool write(const OutputPlace& place, const std::string& name, std::span<const std::uint8_t> bytes);
  // For the commands that name their outputs by path, without a mark: the
  // folder made where it is missing (taken back with the run), and a file
  // written into the folder its path names, held open for the write; a
  // failed run takes away the files it made there, and leaves the files it
  // replaced as they were written.
  bool makeFolder(const std::filesystem::path& folder);
  bool write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
  // Starts a file that is written a part at a time, to be put in place by commit.
  bool create(OutputFile& file, const OutputPlace& place, const std::string& name);
  // Puts a file in place, keeping it among those the run made.
  bool commit(OutputFile& file);
  // Says that the file cannot be written, and returns false.
  bool cannotWrite(const std::filesystem::path& path);
  // Runs the work that writes the outputs, which returns whether it
  // succeeded, and takes back what was made, and puts back what was
  // replaced, where it fails, throws (a worker's failure comes back to the
  // thread that takes its result) or is stopped: what ran out, memory or
  // files, or the signal that stopped it, is then said on errors. Where it
  // succeeds, the files it replaced and the marks go.
  bool keepIf(const std::function<bool()>& work);

 private:
  struct Mark {
    std::shared_ptr<const OutputFolder> folder;
    std::string name;
    std::shared_ptr<const OutputFolder> keeps;
  };

  void takeBack();
  void finish();

  std::ostream& errors_;
  std::atomic<bool> nameFoundTaken_{false};
  std::mutex madeMutex_;
  std::vector<PlacedFile> placed_;
  std::vector<std::shared_ptr<const OutputFolder>> folders_;
  std::vector<Mark> marks_;
};

}  // namespace qzgfx::sprites

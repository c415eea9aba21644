#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

namespace qzgfx::web {

// Notices the files that the viewer saves below the folder it runs in, so
// that the page can hand them to the browser: each look compares what is
// there with what the look before found. The viewer itself only writes files.
class SavedFileWatch {
 public:
  // Takes the first look: what is there already was not saved by this run.
  explicit SavedFileWatch(std::filesystem::path folder);

  // The regular files below the folder that are new or were written again
  // since the last look, in name order.
  std::vector<std::filesystem::path> newlyWritten();

 private:
  // A file written again under its old name is a new file (a saved file
  // takes the place of the old one when it is complete), and a file system
  // may keep its times in whole seconds only.
  struct Seen {
    std::uintmax_t fileNumber = 0;
    std::intmax_t size = 0;
    std::intmax_t writtenSeconds = 0;
    std::intmax_t writtenNanoseconds = 0;
    bool operator==(const Seen&) const = default;
  };
  std::map<std::filesystem::path, Seen> look() const;

  std::filesystem::path folder_;
  std::map<std::filesystem::path, Seen> seen_;
};

}  // namespace qzgfx::web

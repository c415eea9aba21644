#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "archive/archive_index.h"
#include "progress.h"

namespace qzgfx {

struct EntryRange {
  int first = 0;
  int last = kArchiveIndexCapacity - 1;
};

struct ExportRequest {
  std::filesystem::path gameFolder;  // empty for the current folder
  std::vector<std::string> archives;
  EntryRange entries;
  std::filesystem::path output;
};

// Writes every frame of every entry with data in the range as its own PNG,
// OUTPUT/QZSHAPES/0005_02.png, and OUTPUT/QZSHAPES.json about them all, for
// each archive asked for. Returns the exit status: 0, or 1 after a failure,
// which leaves none of the files it made.
int exportSprites(const ExportRequest& request, Progress& progress, std::ostream& errors);

}  // namespace qzgfx

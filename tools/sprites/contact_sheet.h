#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "progress.h"

namespace qzgfx {

struct SheetRequest {
  std::filesystem::path gameFolder;  // empty for the current folder
  std::string archive;
  std::filesystem::path output;
};

// Writes one picture of every frame of an archive, in entry order, each on a
// checkerboard that shows its gaps and labelled "entry:frame" in the screen
// font, laid out in rows about 1600 pixels wide. It is made one row of frames
// at a time. Returns the exit status: 0, or 1 after a failure, which leaves
// no file.
int writeContactSheet(const SheetRequest& request, Progress& progress, std::ostream& errors);

}  // namespace qzgfx

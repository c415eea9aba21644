#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "sprites/progress.h"

namespace qzgfx::sprites {

struct SheetRequest {
  std::filesystem::path gameFolder;  // empty for the current folder
  std::string archive;
  std::filesystem::path output;
  // Each frame pixel is drawn as scale x scale pixels.
  int scale = 1;
  // The threads that draw and encode the pages.
  int jobs = 1;
};

// The largest scale a sheet is drawn at.
inline constexpr int kLargestSheetScale = 8;

// Draws every frame of an archive in entry order, each on a checkerboard
// that shows its gaps and labelled "entry:frame" in the screen font, in rows
// about 1600 pixels wide, on pages of about 1600x2400 pixels that no frame
// is split across: OUT.png where one page holds them all, else OUT-001.png,
// OUT-002.png, ... (standard output takes one page only). Each page is made
// one row of frames at a time. Returns the exit status: 0, or 1 after a
// failure, which leaves none of the pages it made.
int writeContactSheet(const SheetRequest& request, Progress& progress, std::ostream& errors);

}  // namespace qzgfx::sprites

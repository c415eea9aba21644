#pragma once

#include <string_view>

namespace qzgfx {

// Where a save keeps the save area's pixels while it writes them bottom-up:
// a working file of the program's own in the current folder, there only
// while a save runs.
inline constexpr std::string_view kCaptureFileName = "BMP-SAVE.TMP";

void deleteCaptureFile();

}  // namespace qzgfx

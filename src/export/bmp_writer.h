#pragma once

#include <string_view>

#include "image/bmp_format.h"
#include "viewer/viewer.h"

namespace qzgfx {

// The figures and colour table for the save area in the display's palette.
BmpHeader prepareBmpHeader(const Viewer& viewer);

enum class BmpWrite { Written = 0, FileFailed = 1, CaptureFailed = 2 };

// Writes what the screen shows inside the save area as the BMP file name
// (as typed on the screen; "/" separates folders), through the region buffer
// and the capture file, which it leaves for the caller to delete. The file
// takes the place of one of that name only once it is complete.
BmpWrite writeBmpFile(Viewer& viewer, const BmpHeader& header, std::string_view name);

// Tells the user that a save failed: the bell, and the name of the file that
// could not be written on the status row until the next key.
void showWriteFailure(Viewer& viewer, BmpWrite result, std::string_view name);

// S: asks for a name and saves the save area under it with ".BMP" added.
void saveAsBmp(Viewer& viewer);

}  // namespace qzgfx

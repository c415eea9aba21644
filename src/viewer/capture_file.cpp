#include "viewer/capture_file.h"

#include <filesystem>

#include "platform/working_file.h"

namespace qzgfx {

// Only the viewers' own file goes, once no other viewer is using it: a
// folder, a link or anything else of that name is not the capture file.
void deleteCaptureFile() {
  WorkingFile capture;
  if (capture.open(std::filesystem::path(kCaptureFileName), false)) capture.remove();
}

}  // namespace qzgfx

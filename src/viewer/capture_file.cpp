#include "viewer/capture_file.h"

#include <filesystem>

#include "platform/binary_file.h"

namespace qzgfx {

void deleteCaptureFile() { removeOwnFile(std::filesystem::path(kCaptureFileName)); }

}  // namespace qzgfx
